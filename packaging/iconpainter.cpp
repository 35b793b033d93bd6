// Draws the application icon at one pixel size and saves it as PNG:
//   zufra_iconpainter <size> <output.png>
// The motif matches the hand-drawn SVG: a green field with three rows of navy
// chips, one, two and three, stacked as a pyramid. Sizes are laid out on whole
// pixels rather than scaled from the SVG, so that the small icons stay sharp.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdio>

namespace {

// On the SVG's 256-unit grid: field inset, green border inside the field
// around the chips, chip side, gap between chips.
constexpr int kGrid = 256;
constexpr int kMargin = 16;
constexpr int kBorder = 24;
constexpr int kChip = 48;
constexpr int kGap = 16;
constexpr int kRows = 3;

const QColor kField(0, 128, 0); // clGreen
const QColor kChips(0, 0, 128); // clNavy

int scaled(int units, int size, int least)
{
    return qMax(least, (units * size + kGrid / 2) / kGrid);
}

int scaledDown(int units, int size, int least)
{
    return qMax(least, units * size / kGrid);
}

QImage paintIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);

    const int margin = scaled(kMargin, size, 1);
    const int field = size - 2 * margin;
    const qreal radius = field / 7.0;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kField);
    painter.drawRoundedRect(QRectF(margin, margin, field, field), radius, radius);

    // Chips filled on whole pixels, so even the 16-pixel icon shows six
    // separate squares.
    // Rounding may not make the chips outgrow the field: at 24 pixels they
    // would touch its edge.
    const int gap = scaled(kGap, size, 1);
    const int room = field - 2 * scaledDown(kBorder, size, 1) - (kRows - 1) * gap;
    const int chip = qMin(scaled(kChip, size, 2), room / kRows);
    const int step = chip + gap;
    const int block = kRows * chip + (kRows - 1) * gap;
    const int left = (size - block) / 2;
    const int top = (size - block) / 2;
    for (int row = 0; row < kRows; ++row) {
        const int indent = ((kRows - 1 - row) * step + 1) / 2;
        for (int i = 0; i <= row; ++i)
            painter.fillRect(QRect(left + indent + i * step, top + row * step, chip, chip), kChips);
    }
    painter.end();
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <size> <output.png>\n", argv[0]);
        return 2;
    }
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[1]).toInt(&ok);
    if (!ok || size < 16 || size > 1024) {
        std::fprintf(stderr, "%s: size must be 16 to 1024 pixels, not '%s'\n", argv[0], argv[1]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    if (!paintIcon(size).save(output, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
