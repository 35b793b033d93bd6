// What another local user, root, and odd folders can do to the player's
// knowledge files. Two users are made for it (zufra-player and zufra-other);
// every step runs as the user it names, through runuser as root or sudo -n
// otherwise. The player's start and close are the real store code in
// robust_sweeper ("close": the start, a line typed into the report, the
// close's save), with a state folder of the player's own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPlayer = QStringLiteral("zufra-player");
const QString kOther = QStringLiteral("zufra-other");

// The command prefix that runs a command as user: empty where that cannot be
// had (neither root nor sudo -n).
std::optional<QStringList> asUser(const QString &user)
{
    if (::geteuid() == 0)
        return user == QLatin1String("root")
                   ? QStringList{}
                   : QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), user,
                                 QStringLiteral("--")};
    static const bool sudo = QProcess::execute(QStringLiteral("sudo"),
                                               {QStringLiteral("-n"), QStringLiteral("true")}) == 0;
    if (!sudo)
        return std::nullopt;
    return QStringList{QStringLiteral("sudo"), QStringLiteral("-n"), QStringLiteral("-u"), user,
                       QStringLiteral("--")};
}

struct Output {
    int code = -1;
    QString text;
};

Output run(const QString &user, const QString &script, int timeoutMs = 20000)
{
    QStringList command = *asUser(user);
    command << QStringLiteral("sh") << QStringLiteral("-c") << script;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.takeFirst(), command);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, QStringLiteral("hung")};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll()).trimmed()};
}

bool ensureUser(const QString &name)
{
    if (run(QStringLiteral("root"), QStringLiteral("id -u %1 >/dev/null 2>&1").arg(name)).code == 0)
        return true;
    return run(QStringLiteral("root"),
               QStringLiteral("useradd -M -r -s /usr/sbin/nologin %1").arg(name))
               .code == 0;
}

} // namespace

class TestAttacks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void attack_data();
    void attack();

private:
    QTemporaryDir m_base;
    QString m_sweeper;
};

void TestAttacks::initTestCase()
{
    if (!asUser(kPlayer))
        QSKIP("neither root nor sudo -n: no second user can be had");
    QVERIFY(ensureUser(kPlayer));
    QVERIFY(ensureUser(kOther));
    QVERIFY(m_base.isValid());
    QCOMPARE(::chmod(QFile::encodeName(m_base.path()).constData(), 0755), 0);
    // A copy everyone may run: the build tree may lie where only its owner
    // enters.
    m_sweeper = m_base.filePath(QStringLiteral("robust_sweeper"));
    QVERIFY(QFile::copy(QStringLiteral(ROBUST_SWEEPER), m_sweeper));
    QCOMPARE(::chmod(QFile::encodeName(m_sweeper).constData(), 0755), 0);
}

// Each row: the folder's making (as root, then as the other user and as the
// player, in $D), who plays, what the close answers, and a check of what the
// files hold afterwards (run as root; $D is the folder, $S the player's state
// folder). "new" in a file is the player's save: the report ends in the line
// typed, "заметка".
void TestAttacks::attack_data()
{
    QTest::addColumn<QString>("asRoot");
    QTest::addColumn<QString>("asOther");
    QTest::addColumn<QString>("asPlayer");
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("check");

    const QString sticky = QStringLiteral("mkdir $D && chmod 1777 $D");
    const QString playerFolder =
        QStringLiteral("mkdir $D && chown zufra-player: $D && chmod 0700 $D");
    const QString reportIsNew = QStringLiteral("iconv -f cp1251 -t utf-8 $D/othcet.txt | grep -q "
                                               "заметка");

    QTest::newRow("planted record in a sticky folder")
        << sticky
        << QStringLiteral("printf 'zufra save\\npdsk.txt\\n.pdsk.txt.aaaaaaaa\\nend\\n' "
                          ">$D/.zufra-save && echo planted >$D/.pdsk.txt.aaaaaaaa && "
                          "chmod 0644 $D/.zufra-save $D/.pdsk.txt.aaaaaaaa")
        << QString() << kPlayer << "saved"
        << reportIsNew + " && ! grep -q planted $D/pdsk.txt && grep -q planted "
                         "$D/.pdsk.txt.aaaaaaaa && [ $(stat -c %U $D/.zufra-save) = zufra-other ]";
    QTest::newRow("another user's link in a sticky folder")
        << sticky + " && mkdir $D.private && echo secret >$D.private/secret && chown -R "
                    "zufra-player: $D.private && chmod 0700 $D.private && chmod 0600 "
                    "$D.private/secret"
        << QStringLiteral("ln -s $D.private/secret $D/pdsk.txt") << QString() << kPlayer
        << "load failed: Cannot open file pdsk.txt"
        << QStringLiteral("[ \"$(cat $D.private/secret)\" = secret ] && [ ! -e $D/othcet.txt ]");
    QTest::newRow("the player's own link in a sticky folder")
        << sticky + " && mkdir $D.private && chown zufra-player: $D.private" << QString()
        << QStringLiteral("echo mine >$D.private/table && ln -s $D.private/table $D/pdsk.txt")
        << kPlayer << "saved"
        << reportIsNew + " && [ -L $D/pdsk.txt ] && grep -q mine $D.private/table";
    QTest::newRow("FIFO as a knowledge file")
        << playerFolder << QString() << QStringLiteral("mkfifo $D/pdsk.txt") << kPlayer
        << "failed: Cannot create file pdsk.txt"
        << QStringLiteral("[ -p $D/pdsk.txt ] && [ ! -e $D/othcet.txt ]");
    QTest::newRow("root saving in a user's 0600 files")
        << playerFolder << QString()
        << QStringLiteral("umask 077 && printf 'old\\r\\n' >$D/pdsk.txt && printf "
                          "'8\\r\\n2\\r\\n4\\r\\n6\\r\\n' >$D/pozicia.txt")
        << "root"
        << "saved"
        << reportIsNew + " && [ \"$(stat -c '%U %a' $D/pdsk.txt)\" = 'zufra-player 600' ] && [ "
                         "\"$(stat -c '%U %a' $D/pozicia.txt)\" = 'zufra-player 600' ] && [ "
                         "$(stat -c %U $D/othcet.txt) = zufra-player ]";
    QTest::newRow("a 0555 folder holding the files")
        << playerFolder << QString()
        << QStringLiteral("printf 'old\\r\\n' | tee $D/pdsk.txt $D/othcet.txt >/dev/null && "
                          "printf '8\\r\\n2\\r\\n4\\r\\n6\\r\\n' >$D/pozicia.txt && chmod 0555 $D")
        << kPlayer << "saved" << reportIsNew + " && [ $(ls -A $D | wc -l) = 3 ]";
    QTest::newRow("a sticky folder holding another user's writable pdsk.txt")
        << sticky << QStringLiteral("printf 'old\\r\\n' >$D/pdsk.txt && chmod 0666 $D/pdsk.txt")
        << QString() << kPlayer << "saved"
        << reportIsNew + " && [ $(stat -c %U $D/pdsk.txt) = zufra-other ] && grep -q old "
                         "$D/pdsk.txt";
    QTest::newRow("a huge sparse file")
        << playerFolder << QString()
        << QStringLiteral("truncate -s 4G $D/pdsk.txt && printf 'old\\r\\n' >$D/othcet.txt")
        << kPlayer
        << "load failed: Файл pdsk.txt слишком велик: 4294967296 байт, больше чем 1073741824 "
           "байт, которые игра может прочитать. Он не прочитан и не будет перезаписан"
        << QStringLiteral("[ $(stat -c %s $D/pdsk.txt) = 4294967296 ] && grep -q old "
                          "$D/othcet.txt");
    QTest::newRow("a state folder another user can write")
        << playerFolder + " && mkdir -p $S/zufra && chown -R zufra-player: $S && chmod 0777 "
                          "$S/zufra"
        << QString() << QString() << kPlayer
        << "notice: Папка $S/zufra недоступна: в этой папке три файла знаний сохраняются по "
           "одному, и сбой питания при сохранении может оставить их разными.\nsaved"
        << reportIsNew + " && [ -z \"$(ls -A $S/zufra)\" ]";
}

void TestAttacks::attack()
{
    QFETCH(QString, asRoot);
    QFETCH(QString, asOther);
    QFETCH(QString, asPlayer);
    QFETCH(QString, player);
    QFETCH(QString, answer);
    QFETCH(QString, check);

    static int row = 0;
    const QString folder = m_base.filePath(QStringLiteral("game%1").arg(++row));
    const QString state = m_base.filePath(QStringLiteral("state%1").arg(row));
    const QString setting = QStringLiteral("D=%1; S=%2; ").arg(folder, state);
    const QString owner = player == QLatin1String("root") ? QStringLiteral("root") : kPlayer;
    const auto expand = [&](QString text) {
        return text.replace(QLatin1String("$D"), folder).replace(QLatin1String("$S"), state);
    };

    // The player's own state folder, unless the row makes its own.
    QVERIFY2(
        run(QStringLiteral("root"),
            setting + QStringLiteral("mkdir -p $S && chown %1: $S && chmod 0700 $S").arg(owner))
                .code == 0,
        "state folder");
    for (const auto &[user, script] : {std::pair{QStringLiteral("root"), asRoot},
                                       std::pair{kOther, asOther}, std::pair{kPlayer, asPlayer}}) {
        if (script.isEmpty())
            continue;
        const Output made = run(user, setting + script);
        QVERIFY2(made.code == 0, qPrintable(user + ": " + made.text));
    }

    const Output played =
        run(player, setting + QStringLiteral("XDG_STATE_HOME=$S %1 $D close").arg(m_sweeper));
    QCOMPARE(played.text, expand(answer));
    const Output checked = run(QStringLiteral("root"), setting + check);
    QVERIFY2(checked.code == 0, qPrintable("check failed: " + checked.text));
    run(QStringLiteral("root"),
        setting + QStringLiteral("chmod -R u+w $D; rm -rf $D $D.private $S"));
}

QTEST_GUILESS_MAIN(TestAttacks)
#include "tst_attacks.moc"
