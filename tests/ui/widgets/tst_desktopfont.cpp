// A font named by its installed face shows the same face as the family it
// was given: what the font configuration resolves that family to.
#include "ui/widgets/desktopfont.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

// Expected faces are not written down, since they depend on the fonts installed. Each test asks
// QFontInfo what the original font resolves to and compares the named font with that.
class TestDesktopFont : public QObject {
    Q_OBJECT

private slots:
    void sameFaceAsTheFamily_data();
    void sameFaceAsTheFamily();
    void applicationFontNamedOnce();
};

void TestDesktopFont::sameFaceAsTheFamily_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::newRow("sans alias") << "Sans Serif" << false;
    QTest::newRow("sans alias, bold") << "Sans Serif" << true;
    QTest::newRow("serif alias") << "Serif" << false;
    QTest::newRow("monospace alias") << "Monospace" << false;
    // A face name, unlike the aliases above, where it is installed should come back unchanged.
    QTest::newRow("an installed face") << "Liberation Sans" << false;
}

void TestDesktopFont::sameFaceAsTheFamily()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFont font(family);
    font.setPointSize(9);
    font.setBold(bold);
    const QFont named = installedFace(font);
    QCOMPARE(QFontInfo(named).family(), QFontInfo(font).family());
    // The font must list the resolved family alone, with no alias left beside it. Size and weight
    // are carried over.
    QCOMPARE(named.families(), QStringList{QFontInfo(font).family()});
    QCOMPARE(named.pointSize(), 9);
    QCOMPARE(named.bold(), bold);
}

void TestDesktopFont::applicationFontNamedOnce()
{
    // Read before the call below, which changes the font of the whole application and leaves
    // nothing to compare with afterwards.
    const QFont desktop = QApplication::font();
    nameDesktopFace();
    const QFont named = QApplication::font();
    QCOMPARE(QFontInfo(named).family(), QFontInfo(desktop).family());
    QCOMPARE(named.pointSizeF(), desktop.pointSizeF());
    QCOMPARE(named.families(), QStringList{QFontInfo(desktop).family()});
}

QTEST_MAIN(TestDesktopFont)
#include "tst_desktopfont.moc"
