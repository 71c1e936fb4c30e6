#include "AppPaths.h"
#include "AppSession.h"
#include "AppSettings.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QFile::Permissions OwnerFlags = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions GroupOtherFlags = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
constexpr TDateTime OneSecond = 1.0 / 86400.0;

void WriteSettingsFile(const QByteArray &AContent)
{
    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(AContent), AContent.size());
}

QByteArray ReadSettingsFile()
{
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void UseMode(bool ARemote, const QString &AEmail)
{
    TAppSettings settings = TAppSettings::Load();
    settings.UseRemote = ARemote;
    settings.UserEmail = AEmail;
    settings.Save();
}

bool IsOwnerOnly(const QString &APath, QFile::Permissions AOwnerFlags)
{
    const QFile::Permissions permissions = QFile::permissions(APath);
    return (permissions & OwnerFlags) == AOwnerFlags && (permissions & GroupOtherFlags) == 0;
}

} // namespace

class TAppConfigTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void init();

    void joinPath_data();
    void joinPath();
    void pathsLieInDataAndDocumentsFolders();
    void dataFolderAndSettingsFileArePrivate();
    void dataFolderThatCannotBeCreatedRaises();

    void loadWithoutFileGivesDefaults();
    void saveLoadRoundTrip_data();
    void saveLoadRoundTrip();
    void readsHandWrittenFile_data();
    void readsHandWrittenFile();
    void saveKeepsEverythingElseByteForByte();
    void unreadableFileIsNeverOverwritten();
    void nonIsoExpiryRaises();
    void isTokenExpired_data();
    void isTokenExpired();
    void hasStoredRemoteSession_data();
    void hasStoredRemoteSession();

    void sessionSection_data();
    void sessionSection();
    void selectionsAreSeparatedByUserAndMode();
    void targetSelectionWritesOnlyPositiveIds();
    void loadTargetSelectionsSkipsForeignKeys();
};

void TAppConfigTest::initTestCase()
{
    // Without a private XDG folder the tests would overwrite the real user's settings.
    QVERIFY2(qEnvironmentVariableIsSet("XDG_DATA_HOME"), "run through ctest, which sets XDG_DATA_HOME");
}

void TAppConfigTest::init()
{
    QFile::remove(SettingsPath());
}

void TAppConfigTest::joinPath_data()
{
    QTest::addColumn<QString>("First");
    QTest::addColumn<QString>("Second");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("plain") << u"a/b"_s << u"c.ini"_s << u"a/b/c.ini"_s;
    QTest::newRow("trailing-delimiter") << u"a/b/"_s << u"c.ini"_s << u"a/b/c.ini"_s;
    QTest::newRow("delimiters-on-both-sides") << u"a//"_s << u"//c.ini"_s << u"a/c.ini"_s;
    QTest::newRow("root") << u"/"_s << u"c.ini"_s << u"/c.ini"_s;
    QTest::newRow("empty-first-part") << QString() << u"isms.db"_s << u"isms.db"_s;
}

void TAppConfigTest::joinPath()
{
    QFETCH(QString, First);
    QFETCH(QString, Second);
    QFETCH(QString, Expected);
    QCOMPARE(JoinPath(First, Second), Expected);
}

void TAppConfigTest::pathsLieInDataAndDocumentsFolders()
{
    const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + u"/Velmora-Tools/ISMS"_s;
    QCOMPARE(DataFolder(), expected);
    QCOMPARE(DatabasePath(), expected + u"/isms.db"_s);
    QCOMPARE(SettingsPath(), expected + u"/settings.ini"_s);
    QCOMPARE(DefaultKompendiumPath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                          u"/XML_Kompendium_2023.xml"_s);
}

void TAppConfigTest::dataFolderAndSettingsFileArePrivate()
{
    const QString vendor = qEnvironmentVariable("XDG_DATA_HOME") + u"/Velmora-Tools"_s;
    QVERIFY(QDir(vendor).removeRecursively());
    const QString folder = DataFolder();
    QVERIFY(QDir(folder).exists());
    QVERIFY(IsOwnerOnly(folder, OwnerFlags));

    // A folder or file made readable for others, say by an older version, is tightened.
    QVERIFY(QFile::setPermissions(folder, OwnerFlags | QFile::ReadGroup | QFile::ReadOther));
    WriteSettingsFile("[Session]\n");
    QVERIFY(QFile::setPermissions(SettingsPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    TAppSettings().Save();
    QVERIFY(IsOwnerOnly(folder, OwnerFlags));
    QVERIFY(IsOwnerOnly(SettingsPath(), QFile::ReadOwner | QFile::WriteOwner));
}

void TAppConfigTest::dataFolderThatCannotBeCreatedRaises()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // A plain file where a parent folder should be: mkdir fails even for root.
    const QString blocker = temp.filePath(u"blocker"_s);
    QFile blockerFile(blocker);
    QVERIFY(blockerFile.open(QIODevice::WriteOnly));
    blockerFile.close();
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&oldDataHome] { qputenv("XDG_DATA_HOME", oldDataHome); });
    qputenv("XDG_DATA_HOME", (blocker + u"/share"_s).toUtf8());
    try {
        DataFolder();
        QFAIL("DataFolder did not raise");
    } catch (const EAppPathError &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(blocker), e.what());
    }
}

void TAppConfigTest::loadWithoutFileGivesDefaults()
{
    const TAppSettings settings = TAppSettings::Load();
    QCOMPARE(settings.UseRemote, false);
    QCOMPARE(settings.ServerUrl, u"http://localhost:8080"_s);
    QCOMPARE(settings.AccessToken, QString());
    QCOMPARE(settings.TokenExpiresAt, 0.0);
    QCOMPARE(settings.UserEmail, QString());
    QCOMPARE(settings.InsecureSkipTlsVerify, false);
    QVERIFY(!QFile::exists(SettingsPath()));
}

void TAppConfigTest::saveLoadRoundTrip_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<TDateTime>("ExpiresAt");
    const TDateTime summer = EncodeDateTime(2031, 7, 15, 13, 45, 10);
    QTest::newRow("umlauts") << u"Jörg Müßig – ÄÖÜ"_s << summer;
    QTest::newRow("ini-syntax") << u"a=b;c#d [x] ; # ="_s << EncodeDateTime(2031, 1, 2, 0, 0, 1);
    QTest::newRow("blanks-around") << u"  innen  außen \t"_s << summer;
    QTest::newRow("empty-and-no-expiry") << QString() << 0.0;
    QTest::newRow("quotation-marks") << u"\"zitiert\" und \"mehr\""_s << summer;
    QTest::newRow("backslashes") << u"C:\\Pfad\\x41\\"_s << summer;
    // Must stay one value: written raw it would start a second "Session" section.
    QTest::newRow("line-breaks") << u"Zeile 1\r\n[Session]\nUseRemote=1\u0001"_s << summer;
}

void TAppConfigTest::saveLoadRoundTrip()
{
    QFETCH(QString, Text);
    QFETCH(TDateTime, ExpiresAt);
    TAppSettings saved;
    saved.UseRemote = true;
    saved.ServerUrl = Text;
    saved.AccessToken = Text + u"-token"_s;
    saved.TokenExpiresAt = ExpiresAt;
    saved.UserEmail = Text;
    saved.InsecureSkipTlsVerify = true;
    saved.Save();
    saved.Save(); // a second save must find and replace every key, not add new ones

    const TAppSettings loaded = TAppSettings::Load();
    QCOMPARE(loaded.UseRemote, true);
    QCOMPARE(loaded.ServerUrl, Text);
    QCOMPARE(loaded.AccessToken, saved.AccessToken);
    QVERIFY2(qAbs(loaded.TokenExpiresAt - ExpiresAt) < 1e-9,
             qPrintable(QString::number(loaded.TokenExpiresAt)));
    QCOMPARE(loaded.UserEmail, Text);
    QCOMPARE(loaded.InsecureSkipTlsVerify, true);
    QCOMPARE(TIniFile(SettingsPath()).ReadSection(u"Session"_s).size(), 6);
}

void TAppConfigTest::readsHandWrittenFile_data()
{
    QTest::addColumn<QByteArray>("Content");
    QTest::addColumn<bool>("UseRemote");
    QTest::addColumn<QString>("ServerUrl");
    const QString url = u"https://isms.example"_s;
    QTest::newRow("names-ignore-case")
        << QByteArray("[SESSION]\nuseremote=1\nSERVERURL=https://isms.example\n") << true << url;
    QTest::newRow("bom-and-crlf")
        << QByteArray("\xEF\xBB\xBF[Session]\r\nUseRemote=1\r\nServerUrl=https://isms.example\r\n") << true
        << url;
    QTest::newRow("blanks-around-names-and-values")
        << QByteArray("  [ Session ]  \n UseRemote = 1 \nServerUrl =  https://isms.example  \n") << true
        << url;
    QTest::newRow("quoted-value-keeps-blanks")
        << QByteArray("[Session]\nServerUrl=\"  https://isms.example \"\n") << false
        << u"  https://isms.example "_s;
    QTest::newRow("unknown-escape-kept")
        << QByteArray("[Session]\nServerUrl=\"C:\\Users\\x\"\n") << false << u"C:\\Users\\x"_s;
    QTest::newRow("non-integer-boolean")
        << QByteArray("[Session]\nUseRemote=ja\n") << false << u"http://localhost:8080"_s;
    QTest::newRow("garbage-and-keys-outside-sections")
        << QByteArray("UseRemote=1\n[Session\n\xff\xfe\n=1\n[Session]\nnonsense\n; UseRemote=1\n"
                      "ServerUrl=https://isms.example")
        << false << url;
    QTest::newRow("first-of-duplicate-sections")
        << QByteArray("[Session]\nServerUrl=https://isms.example\n[session]\nServerUrl=zweite\nUseRemote=1\n")
        << false << url;
}

void TAppConfigTest::readsHandWrittenFile()
{
    QFETCH(QByteArray, Content);
    QFETCH(bool, UseRemote);
    QFETCH(QString, ServerUrl);
    WriteSettingsFile(Content);
    const TAppSettings settings = TAppSettings::Load();
    QCOMPARE(settings.UseRemote, UseRemote);
    QCOMPARE(settings.ServerUrl, ServerUrl);
}

void TAppConfigTest::saveKeepsEverythingElseByteForByte()
{
    const QByteArray before = "; von Hand bearbeitet\r\n"
                              "\r\n"
                              "[Other]\r\n"
                              " Key = Wert mit Ümlaut \r\n"
                              "garbage line without equals\r\n"
                              "Bytes=\xff\xfe kein UTF-8\r\n"
                              "\r\n"
                              "[SESSION]\r\n"
                              "useremote=1\r\n"
                              "Extra = keep ; kein Kommentar\r\n"
                              "SERVERURL=https://isms.example:8443\r\n"
                              "\r\n"
                              "[ProjectSession_3]\r\n"
                              "targetObjectId=4\r\n";
    WriteSettingsFile(before);
    TAppSettings settings = TAppSettings::Load();
    QCOMPARE(settings.UseRemote, true);
    QCOMPARE(settings.ServerUrl, u"https://isms.example:8443"_s);

    settings.UseRemote = false;
    settings.ServerUrl = u"http://neu"_s;
    settings.AccessToken = u"tok"_s;
    settings.UserEmail = u"a@b.de"_s;
    settings.Save();

    const QByteArray expected = "; von Hand bearbeitet\r\n"
                                "\r\n"
                                "[Other]\r\n"
                                " Key = Wert mit Ümlaut \r\n"
                                "garbage line without equals\r\n"
                                "Bytes=\xff\xfe kein UTF-8\r\n"
                                "\r\n"
                                "[SESSION]\r\n"
                                "useremote=0\r\n"
                                "Extra = keep ; kein Kommentar\r\n"
                                "SERVERURL=http://neu\r\n"
                                "AccessToken=tok\r\n"
                                "TokenExpiresAt=\r\n"
                                "UserEmail=a@b.de\r\n"
                                "InsecureSkipTlsVerify=0\r\n"
                                "\r\n"
                                "[ProjectSession_3]\r\n"
                                "targetObjectId=4\r\n";
    QCOMPARE(ReadSettingsFile(), expected);
}

void TAppConfigTest::unreadableFileIsNeverOverwritten()
{
    // A folder in place of the file cannot be opened, not even by root.
    QVERIFY(QDir().mkdir(SettingsPath()));
    const auto remove = qScopeGuard([] { QDir().rmdir(SettingsPath()); });
    QCOMPARE(TAppSettings::Load().ServerUrl, u"http://localhost:8080"_s);
    QCOMPARE(TAppSessionStore::LoadSession(1).TargetObjectId, 0);
    try {
        TAppSettings().Save();
        QFAIL("Save did not raise");
    } catch (const EIniFileError &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(SettingsPath()), e.what());
    }
    QVERIFY_THROWS_EXCEPTION(EIniFileError, TAppSessionStore::SaveSession(1, TSessionSelection()));
}

void TAppConfigTest::nonIsoExpiryRaises()
{
    WriteSettingsFile("[Session]\nTokenExpiresAt=morgen früh\n");
    QVERIFY_THROWS_EXCEPTION(EConvertError, TAppSettings::Load());
}

void TAppConfigTest::isTokenExpired_data()
{
    QTest::addColumn<QString>("Token");
    QTest::addColumn<TDateTime>("ExpiresAt");
    QTest::addColumn<bool>("Expected");
    const TDateTime current = Now();
    QTest::newRow("no-token") << QString() << current + 3600 * OneSecond << true;
    QTest::newRow("unknown-expiry") << u"t"_s << 0.0 << false;
    QTest::newRow("negative-expiry") << u"t"_s << -1.0 << false;
    QTest::newRow("expires-in-30-seconds") << u"t"_s << current + 30 * OneSecond << true;
    QTest::newRow("expires-in-2-minutes") << u"t"_s << current + 120 * OneSecond << false;
    QTest::newRow("expired") << u"t"_s << current - 30 * OneSecond << true;
}

void TAppConfigTest::isTokenExpired()
{
    QFETCH(QString, Token);
    QFETCH(TDateTime, ExpiresAt);
    QFETCH(bool, Expected);
    TAppSettings settings;
    settings.AccessToken = Token;
    settings.TokenExpiresAt = ExpiresAt;
    QCOMPARE(settings.IsTokenExpired(), Expected);
}

void TAppConfigTest::hasStoredRemoteSession_data()
{
    QTest::addColumn<bool>("UseRemote");
    QTest::addColumn<QString>("ServerUrl");
    QTest::addColumn<QString>("Token");
    QTest::addColumn<bool>("Expected");
    QTest::newRow("complete") << true << u"http://x"_s << u"t"_s << true;
    QTest::newRow("local-mode") << false << u"http://x"_s << u"t"_s << false;
    QTest::newRow("blank-address") << true << u" \t "_s << u"t"_s << false;
    QTest::newRow("no-token") << true << u"http://x"_s << QString() << false;
}

void TAppConfigTest::hasStoredRemoteSession()
{
    QFETCH(bool, UseRemote);
    QFETCH(QString, ServerUrl);
    QFETCH(QString, Token);
    QFETCH(bool, Expected);
    TAppSettings settings;
    settings.UseRemote = UseRemote;
    settings.ServerUrl = ServerUrl;
    settings.AccessToken = Token;
    QCOMPARE(settings.HasStoredRemoteSession(), Expected);
}

void TAppConfigTest::sessionSection_data()
{
    QTest::addColumn<bool>("UseRemote");
    QTest::addColumn<QString>("Email");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("local-mode") << false << u"Anna@Example.org"_s << u"ProjectSession_5"_s;
    QTest::newRow("server-mode") << true << u"  Anna.Berg@Example.ORG \t"_s
                                 << u"ProjectSession_anna.berg@example.org_5"_s;
    QTest::newRow("server-mode-blank-email") << true << u"   "_s << u"ProjectSession_5"_s;
    QTest::newRow("only-ascii-lowered") << true << u"ÄRGER@X.DE"_s << u"ProjectSession_Ärger@x.de_5"_s;
}

void TAppConfigTest::sessionSection()
{
    QFETCH(bool, UseRemote);
    QFETCH(QString, Email);
    QFETCH(QString, Expected);
    UseMode(UseRemote, Email);
    QCOMPARE(TAppSessionStore::SessionSection(5), Expected);
}

void TAppConfigTest::selectionsAreSeparatedByUserAndMode()
{
    const TSessionSelection local{4, 7, 9};
    const TSessionSelection anna{1, 2, 3};
    TAppSessionStore::SaveSession(5, local);
    UseMode(true, u"anna@example.org"_s);
    QCOMPARE(TAppSessionStore::LoadSession(5).TargetObjectId, 0);
    TAppSessionStore::SaveSession(5, anna);
    UseMode(true, u"bert@example.org"_s);
    QCOMPARE(TAppSessionStore::LoadSession(5).BausteinId, 0);

    UseMode(false, u"anna@example.org"_s);
    const TSessionSelection loadedLocal = TAppSessionStore::LoadSession(5);
    QCOMPARE(loadedLocal.TargetObjectId, local.TargetObjectId);
    QCOMPARE(loadedLocal.BausteinId, local.BausteinId);
    QCOMPARE(loadedLocal.RequirementId, local.RequirementId);
    QCOMPARE(TAppSessionStore::LoadSession(6).RequirementId, 0);
    UseMode(true, u"Anna@Example.org"_s);
    QCOMPARE(TAppSessionStore::LoadSession(5).RequirementId, anna.RequirementId);

    // A cleared selection is written as zeros, not left out.
    TAppSessionStore::SaveSession(5, TSessionSelection());
    QCOMPARE(TAppSessionStore::LoadSession(5).RequirementId, 0);
    QCOMPARE(TIniFile(SettingsPath()).ReadSection(TAppSessionStore::SessionSection(5)).size(), 3);
}

void TAppConfigTest::targetSelectionWritesOnlyPositiveIds()
{
    TAppSessionStore::SaveTargetSelection(2, 0, 5, 5);
    QVERIFY(!QFile::exists(SettingsPath()));

    TAppSessionStore::SaveTargetSelection(2, 14, 9, 0);
    const TIniFile ini(SettingsPath());
    QCOMPARE(ini.ReadSection(u"ProjectSession_2"_s), QStringList{u"target_14_baustein"_s});
    QCOMPARE(ini.ReadInteger(u"ProjectSession_2"_s, u"target_14_baustein"_s, 0), 9);

    // Clearing the Baustein later keeps the old value.
    TAppSessionStore::SaveTargetSelection(2, 14, 0, 0);
    const TTargetSelections selections = TAppSessionStore::LoadTargetSelections(2);
    QCOMPARE(selections.BausteineByTarget, (QHash<int, int>{{14, 9}}));
    QVERIFY(selections.RequirementsByTarget.isEmpty());
}

void TAppConfigTest::loadTargetSelectionsSkipsForeignKeys()
{
    WriteSettingsFile("[ProjectSession_2]\n"
                      "targetObjectId=14\n"
                      "target_14_baustein=9\n"
                      "target_14_requirement=31\n"
                      "target_x_baustein=3\n"
                      "Target_3_baustein=4\n"
                      "target_3_BAUSTEIN=4\n"
                      "target_0_baustein=8\n"
                      "target_-1_requirement=2\n"
                      "target_baustein=1\n"
                      "target__requirement=1\n"
                      "target_6_baustein=0\n"
                      "target_7_requirement=abc\n"
                      "target_8_requirement=12\n"
                      "[ProjectSession_3]\n"
                      "target_9_baustein=5\n");
    const TTargetSelections selections = TAppSessionStore::LoadTargetSelections(2);
    QCOMPARE(selections.BausteineByTarget, (QHash<int, int>{{14, 9}}));
    QCOMPARE(selections.RequirementsByTarget, (QHash<int, int>{{14, 31}, {8, 12}}));
}

QTEST_GUILESS_MAIN(TAppConfigTest)
#include "tst_appconfig.moc"
