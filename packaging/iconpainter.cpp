// Saves the program's icon at one pixel size as PNG, for the installed icon
// theme; the window shows the same picture:
//   zufra_iconpainter <size> <output.png>
#include "ui/widgets/images.h"

#include <QImage>
#include <QString>

#include <cstdio>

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
    if (!applicationIconImage(size).save(output, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
