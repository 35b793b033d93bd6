// The program's style: the desktop's own, with the extension buttons' icon
// read only when drawn, so that start-up loads no image plugins.
#include "ui/app/programstyle.h"
#include "ui/app/programwindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

// Compares the icons of one style with those of the base style beneath it, and checks through the
// process's memory map that showing the main window loads no image-format plugin. The two tests
// share one process and Qt Test runs slots in the order of their declaration, so the start-up test
// must stay ahead of the icon test, whose drawing may load a plugin.
class TestProgramStyle : public QObject {
    Q_OBJECT

private slots:
    // First: an image plugin, once loaded, stays for the process.
    void startUpLoadsNoImagePlugin();
    void extensionIconsAsTheDesktopDrawsThem_data();
    void extensionIconsAsTheDesktopDrawsThem();
};

namespace {

// The image-format plugins that the process has loaded, from its own map.
QStringList loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // A failed open gives a list that isn't empty, so the comparison with an empty list fails
    // instead of passing with nothing checked.
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("no /proc/self/maps")};
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/"))
            plugins << QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
    }
    // One library is mapped in several segments, each with its own line and the same path.
    plugins.removeDuplicates();
    return plugins;
}

} // namespace

void TestProgramStyle::extensionIconsAsTheDesktopDrawsThem_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("horizontal") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
    QTest::newRow("vertical") << int(QStyle::SP_ToolBarVerticalExtensionButton);
    QTest::newRow("another, untouched") << int(QStyle::SP_ArrowUp);
}

void TestProgramStyle::extensionIconsAsTheDesktopDrawsThem()
{
    QFETCH(int, which);
    const auto pixmap = static_cast<QStyle::StandardPixmap>(which);
    ProgramStyle style;
    const QIcon icon = style.standardIcon(pixmap);
    const QIcon desktop = style.baseStyle()->standardIcon(pixmap);
    // Without this, two null icons would compare as equal.
    QVERIFY(!icon.isNull());
    for (const int size : {8, 16, 32}) {
        QCOMPARE(icon.actualSize(QSize(size, size)), desktop.actualSize(QSize(size, size)));
        QCOMPARE(icon.pixmap(size).toImage(), desktop.pixmap(size).toImage());
        QCOMPARE(icon.pixmap(size, QIcon::Disabled).toImage(),
                 desktop.pixmap(size, QIcon::Disabled).toImage());
    }
}

void TestProgramStyle::startUpLoadsNoImagePlugin()
{
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    // The baseline: application start-up alone has loaded nothing, so a plugin found by the second
    // check came with the windows.
    QCOMPARE(loadedImagePlugins(), QStringList{});
    {
        ProgramWindows windows;
        windows.Form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.Form1));
        QCOMPARE(loadedImagePlugins(), QStringList{});
    }
    QDir::setCurrent(previous);
}

QTEST_MAIN(TestProgramStyle)
#include "tst_programstyle.moc"
