#include "ui/assist/chips.h"

#include <cstdlib>

namespace {

// The three forms of a counted noun: one, two to four, five and more.
struct Forms {
    const char *one;
    const char *few;
    const char *many;
};

constexpr Forms kForms[] = {
    {"фишка", "фишки", "фишек"}, // ChipsCase::Nominative
    {"фишку", "фишки", "фишек"}, // ChipsCase::Accusative
};

} // namespace

QString chipsCounted(int count, ChipsCase grammaticalCase)
{
    const Forms &forms = kForms[static_cast<int>(grammaticalCase)];
    const int lastTwo = std::abs(count % 100);
    const int last = lastTwo % 10;
    const char *word = forms.many;
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1)
            word = forms.one;
        else if (last >= 2 && last <= 4)
            word = forms.few;
    }
    return QString::number(count) + u' ' + QString::fromUtf8(word);
}
