#include "CliOptions.h"

#include "BaseUrlDiscovery.h"

#include <QCommandLineParser>
#include <QUrl>
#include <QVector>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TOptionSpec
{
    QString Name;
    bool TakesValue = false;
    // The commands the option serves; empty: every command.
    QVector<TCliCommand> For;

    bool Serves(TCliCommand ACommand) const { return For.isEmpty() || For.contains(ACommand); }
};

// An option may mean different things to different commands: --csv names the report's
// file, but only asks for the format of the reference documents.
const QVector<TOptionSpec> &OptionSpecs()
{
    static const QVector<TOptionSpec> specs = {
        {u"--db"_s, true, {}},
        {u"--server"_s, true, {}},
        {u"--email"_s, true, {}},
        {u"--insecure"_s, false, {}},
        {u"--allow-removal"_s, false, {ccImportCatalog}},
        {u"--target"_s, true, {ccReport, ccReferenceDocs}},
        {u"--csv"_s, true, {ccReport}},
        {u"--html"_s, true, {ccReport}},
        {u"--pdf"_s, true, {ccReport}},
        {u"--csv"_s, false, {ccReferenceDocs}},
        {u"--html"_s, false, {ccReferenceDocs}},
        {u"--pdf"_s, false, {ccReferenceDocs}},
        {u"--out"_s, true, {ccReferenceDocs}},
        {u"--kind"_s, true, {ccCockpit}},
        {u"--due"_s, true, {ccCockpit}},
        {u"--show-done"_s, false, {ccCockpit}},
        {u"--person"_s, true, {ccCockpit}},
        {u"--catalog"_s, true, {ccCreateProject}},
        {u"--description"_s, true, {ccCreateProject}},
    };
    return specs;
}

// The entry of AName as ACommand reads it; for a command the option does not serve, its
// first entry, so that the option is read as its first command reads it before it is refused.
const TOptionSpec *FindOption(const QString &AName, TCliCommand ACommand)
{
    const TOptionSpec *first = nullptr;
    for (const TOptionSpec &spec : OptionSpecs()) {
        if (spec.Name != AName)
            continue;
        if (spec.Serves(ACommand))
            return &spec;
        if (!first)
            first = &spec;
    }
    return first;
}

// Whether every command reads a value after AName.
bool AlwaysTakesValue(const QString &AName)
{
    bool found = false;
    for (const TOptionSpec &spec : OptionSpecs()) {
        if (spec.Name != AName)
            continue;
        if (!spec.TakesValue)
            return false;
        found = true;
    }
    return found;
}

struct TCommandSpec
{
    QString Name;
    TCliCommand Command = ccNone;
    // What the one positional argument is, in the words of the error message; empty for none.
    QString Argument;
};

const QVector<TCommandSpec> &CommandSpecs()
{
    static const QVector<TCommandSpec> specs = {
        {u"import-catalog"_s, ccImportCatalog, u"eine Katalogdatei"_s},
        {u"catalogs"_s, ccCatalogs, {}},
        {u"projects"_s, ccProjects, {}},
        {u"create-project"_s, ccCreateProject, u"einen Projektnamen"_s},
        {u"report"_s, ccReport, u"eine Projekt-ID"_s},
        {u"cockpit"_s, ccCockpit, u"eine Projekt-ID"_s},
        {u"reference-docs"_s, ccReferenceDocs, u"eine Projekt-ID"_s},
    };
    return specs;
}

const TCommandSpec *FindCommand(const QString &AName)
{
    for (const TCommandSpec &spec : CommandSpecs()) {
        if (spec.Name == AName)
            return &spec;
    }
    return nullptr;
}

// The call split into options and positional arguments, before any meaning is given to them.
struct TRawCall
{
    QVector<std::pair<QString, QString>> Options;
    QStringList Positional;

    bool Has(const QString &AName) const
    {
        for (const auto &option : Options) {
            if (option.first == AName)
                return true;
        }
        return false;
    }

    QString Value(const QString &AName) const
    {
        for (const auto &option : Options) {
            if (option.first == AName)
                return option.second;
        }
        return {};
    }
};

const QString EndOfOptions = u"--"_s;

bool IsHelpOption(const QString &AToken)
{
    return AToken == u"-h"_s || AToken == u"--help"_s;
}

// Help wins over every other mistake on the line, as long as it stands among the options.
bool HelpRequested(const QStringList &AArguments)
{
    for (const QString &token : AArguments) {
        if (token == EndOfOptions)
            return false;
        if (IsHelpOption(token))
            return true;
    }
    return false;
}

// "--name" of one of our options, or "--name=value" of one that takes a value.
bool IsValidOptionUse(const QString &AToken, TCliCommand ACommand)
{
    if (!AToken.startsWith(EndOfOptions))
        return false;
    const qsizetype equals = AToken.indexOf(u'=');
    const TOptionSpec *spec = FindOption(AToken.left(equals), ACommand);
    return spec && (equals < 0 || spec->TakesValue);
}

// "-5" counts as a (bad) number rather than an option, so that the message names the number.
bool LooksLikeNumber(const QString &AToken)
{
    return AToken.size() > 1 && AToken.startsWith(u'-') && AToken.at(1).isDigit();
}

// QCommandLineParser reads "-5" and "-db" as short options, takes a value for a switch as
// an error without naming the switch, and names unknown options without their dashes.
// So every token starting with "-" that is not a valid use of our options reaches it in
// disguise: a number as a plain argument, anything else as an option of its own whose
// name is the token as typed. Arguments from the operating system cannot hold a NUL, so
// the disguise never meets a typed character.
const QString Disguise = u"\0"_s;

QString Disguised(const QString &AToken, TCliCommand ACommand)
{
    if (AToken.size() < 2 || !AToken.startsWith(u'-') || AToken == EndOfOptions ||
        IsValidOptionUse(AToken, ACommand))
        return AToken;
    return LooksLikeNumber(AToken) ? Disguise + AToken : EndOfOptions + Disguise + AToken;
}

// Gives back the typed text of a value, an argument or a misused option.
QString Revealed(const QString &AText)
{
    const qsizetype start = AText.indexOf(Disguise);
    return start < 0 ? AText : AText.mid(start + 1);
}

// The option name QCommandLineParser reads from "--name" or "--name=value".
QString ParserName(const QString &AToken)
{
    return AToken.mid(EndOfOptions.size()).section(u'=', 0, 0);
}

// Each option once, as ACommand reads it.
void AddOurOptions(QCommandLineParser &AParser, TCliCommand ACommand)
{
    QStringList added;
    for (const TOptionSpec &option : OptionSpecs()) {
        if (added.contains(option.Name))
            continue;
        added.append(option.Name);
        const TOptionSpec *spec = FindOption(option.Name, ACommand);
        AParser.addOption(QCommandLineOption(ParserName(spec->Name), {},
                                             spec->TakesValue ? ParserName(spec->Name) : QString()));
    }
}

// A misused option known to the parser as a switch shows up among ours in the order of
// the call, so the first mistake on the line is the one reported.
void AddMisusedOptions(QCommandLineParser &AParser, const QStringList &AParserArguments)
{
    QStringList names;
    for (const QString &token : AParserArguments) {
        if (token.startsWith(EndOfOptions + Disguise))
            names.append(ParserName(token));
    }
    // The parser warns on stderr about an option added twice.
    names.removeDuplicates();
    for (const QString &name : names)
        AParser.addOption(QCommandLineOption(name));
}

QString MisusedOptionMessage(const QString &AName, TCliCommand ACommand)
{
    return FindOption(AName, ACommand) ? u"Die Option %1 nimmt keinen Wert an."_s.arg(AName)
                                       : u"Unbekannte Option: %1"_s.arg(AName);
}

bool TakeOption(const QCommandLineParser &AParser, const QString &AParserName, TCliCommand ACommand,
                TRawCall &ACall, QString &AError)
{
    if (AParserName.startsWith(Disguise)) {
        AError = MisusedOptionMessage(Revealed(AParserName), ACommand);
        return false;
    }
    const QString name = EndOfOptions + AParserName;
    if (ACall.Has(name)) {
        AError = u"Die Option %1 ist mehrfach angegeben."_s.arg(name);
        return false;
    }
    // The first use of the option: a second one has just failed as repeated.
    const QString value = Revealed(AParser.values(AParserName).value(0));
    if (FindOption(name, ACommand)->TakesValue && value.isEmpty()) {
        AError = u"Die Option %1 braucht einen Wert."_s.arg(name);
        return false;
    }
    ACall.Options.append({name, value});
    return true;
}

// The command named on the line, found before the options are read, since it decides
// which of them take a value: the first argument that is neither an option nor the value
// of an option that every command reads with a value. ccNone when that is no command.
TCliCommand CommandOnLine(const QStringList &AArguments)
{
    bool optionsEnded = false;
    for (qsizetype index = 0; index < AArguments.size(); ++index) {
        const QString &token = AArguments.at(index);
        if (!optionsEnded && token == EndOfOptions) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && token.size() > 1 && token.startsWith(u'-')) {
            if (!token.contains(u'=') && AlwaysTakesValue(token))
                ++index;
            continue;
        }
        const TCommandSpec *spec = FindCommand(token);
        return spec ? spec->Command : ccNone;
    }
    return ccNone;
}

// The parser's own verdict is English and names no position; the mistakes are read from
// the options it found instead.
bool SplitArguments(const QStringList &AArguments, TRawCall &ACall, QString &AError)
{
    const TCliCommand command = CommandOnLine(AArguments);
    QStringList parserArguments{u"isms-cli"_s};
    for (const QString &token : AArguments)
        parserArguments.append(Disguised(token, command));
    QCommandLineParser parser;
    // Options may stand before or after the command (the default, stated for the reader).
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    AddOurOptions(parser, command);
    AddMisusedOptions(parser, parserArguments);
    parser.parse(parserArguments);

    for (const QString &name : parser.optionNames()) {
        if (!TakeOption(parser, name, command, ACall, AError))
            return false;
    }
    for (const QString &argument : parser.positionalArguments())
        ACall.Positional.append(Revealed(argument));
    return true;
}

bool ReadCommand(const TRawCall &ACall, TCliOptions &AOptions, QString &AError)
{
    if (ACall.Positional.isEmpty()) {
        AError = u"Kein Befehl angegeben."_s;
        return false;
    }
    const TCommandSpec *spec = FindCommand(ACall.Positional.first());
    if (!spec) {
        AError = u"Unbekannter Befehl: „%1“"_s.arg(ACall.Positional.first());
        return false;
    }
    AOptions.Command = spec->Command;
    const qsizetype expected = spec->Argument.isEmpty() ? 1 : 2;
    if (ACall.Positional.size() < expected) {
        AError = u"Der Befehl %1 braucht %2."_s.arg(spec->Name, spec->Argument);
        return false;
    }
    if (ACall.Positional.size() > expected) {
        AError = u"Überzähliges Argument: „%1“"_s.arg(ACall.Positional.at(expected));
        return false;
    }
    for (const auto &option : ACall.Options) {
        if (!FindOption(option.first, spec->Command)->Serves(spec->Command)) {
            AError = u"Die Option %1 gilt nicht für den Befehl %2."_s.arg(option.first, spec->Name);
            return false;
        }
    }
    return true;
}

// Takes an address as the API client normalised it (blanks, trailing "/" and "/api/v1"
// gone), so that the command line accepts every address the client does.
bool IsServerUrl(const QString &ANormalizedUrl)
{
    const QUrl url(ANormalizedUrl, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) &&
           !url.host().isEmpty();
}

bool IsEmailAddress(const QString &AText)
{
    const qsizetype at = AText.indexOf(u'@');
    return at > 0 && at < AText.size() - 1 && AText.count(u'@') == 1 && !AText.contains(u' ');
}

bool ReadMode(const TRawCall &ACall, TCliOptions &AOptions, QString &AError)
{
    const bool server = ACall.Has(u"--server"_s);
    if (server && ACall.Has(u"--db"_s)) {
        AError = u"--db und --server schließen einander aus."_s;
        return false;
    }
    if (!server && (ACall.Has(u"--email"_s) || ACall.Has(u"--insecure"_s))) {
        AError = u"Die Optionen --email und --insecure gelten nur mit --server."_s;
        return false;
    }
    AOptions.DatabasePath = ACall.Value(u"--db"_s);
    if (!server)
        return true;
    const QString typedUrl = ACall.Value(u"--server"_s);
    AOptions.ServerUrl = NormalizeBaseUrl(typedUrl);
    AOptions.Email = ACall.Value(u"--email"_s).trimmed();
    AOptions.Insecure = ACall.Has(u"--insecure"_s);
    if (!IsServerUrl(AOptions.ServerUrl)) {
        AError = u"Ungültige Serveradresse: „%1“ (erwartet wird http://… oder https://…)"_s.arg(typedUrl);
        return false;
    }
    if (!ACall.Has(u"--email"_s)) {
        AError = u"Für den Server-Modus fehlt --email."_s;
        return false;
    }
    if (!IsEmailAddress(AOptions.Email)) {
        AError = u"Ungültige E-Mail-Adresse: „%1“"_s.arg(AOptions.Email);
        return false;
    }
    return true;
}

// Ids are row ids: positive decimal numbers that fit into 32 bits, without sign or blanks.
bool ReadId(const QString &AText, const QString &AWhat, int &AId, QString &AError)
{
    bool ok = !AText.isEmpty();
    for (const QChar character : AText)
        ok = ok && character >= u'0' && character <= u'9';
    const int id = ok ? AText.toInt(&ok) : 0;
    if (!ok || id <= 0) {
        AError = u"Ungültige %1: „%2“ (erwartet wird eine positive ganze Zahl)"_s.arg(AWhat, AText);
        return false;
    }
    AId = id;
    return true;
}

template <typename TValue>
bool ReadChoice(const TRawCall &ACall, const QString &AOption,
                const QVector<std::pair<QString, TValue>> &AChoices, TValue &AValue, QString &AError)
{
    if (!ACall.Has(AOption))
        return true;
    const QString text = ACall.Value(AOption);
    QStringList allowed;
    for (const auto &choice : AChoices) {
        if (choice.first == text) {
            AValue = choice.second;
            return true;
        }
        allowed.append(choice.first);
    }
    AError = u"Ungültiger Wert für %1: „%2“ (erlaubt: %3)"_s.arg(AOption, text, allowed.join(u", "_s));
    return false;
}

bool ReadProjectAndTarget(const TRawCall &ACall, TCliOptions &AOptions, QString &AError)
{
    if (!ReadId(ACall.Positional.at(1), u"Projekt-ID"_s, AOptions.ProjectId, AError))
        return false;
    return !ACall.Has(u"--target"_s) ||
           ReadId(ACall.Value(u"--target"_s), u"Zielobjekt-ID"_s, AOptions.TargetId, AError);
}

bool ReadReportOptions(const TRawCall &ACall, TCliOptions &AOptions, QString &AError)
{
    if (!ReadProjectAndTarget(ACall, AOptions, AError))
        return false;
    AOptions.CsvPath = ACall.Value(u"--csv"_s);
    AOptions.HtmlPath = ACall.Value(u"--html"_s);
    AOptions.PdfPath = ACall.Value(u"--pdf"_s);
    return true;
}

// Without a format option every format is written.
bool ReadReferenceDocsOptions(const TRawCall &ACall, TCliOptions &AOptions, QString &AError)
{
    if (!ReadProjectAndTarget(ACall, AOptions, AError))
        return false;
    if (!ACall.Has(u"--out"_s)) {
        AError = u"Der Befehl reference-docs braucht --out ORDNER."_s;
        return false;
    }
    AOptions.OutFolder = ACall.Value(u"--out"_s);
    AOptions.Formats = {ACall.Has(u"--csv"_s), ACall.Has(u"--html"_s), ACall.Has(u"--pdf"_s)};
    if (!AOptions.Formats.Any())
        AOptions.Formats = {true, true, true};
    return true;
}

bool ReadCockpitOptions(const TRawCall &ACall, TCliOptions &AOptions, QString &AError)
{
    if (!ReadId(ACall.Positional.at(1), u"Projekt-ID"_s, AOptions.ProjectId, AError))
        return false;
    const QVector<std::pair<QString, TCockpitKindFilter>> kinds = {
        {u"all"_s, ckfAll}, {u"assessments"_s, ckfAssessments}, {u"measures"_s, ckfMeasures}};
    const QVector<std::pair<QString, TCockpitDueFilter>> dues = {{u"all"_s, cdfAll},
                                                                 {u"overdue"_s, cdfOverdue},
                                                                 {u"week"_s, cdfThisWeek},
                                                                 {u"dated"_s, cdfHasDate},
                                                                 {u"undated"_s, cdfNoDate}};
    if (!ReadChoice(ACall, u"--kind"_s, kinds, AOptions.Filter.Kind, AError) ||
        !ReadChoice(ACall, u"--due"_s, dues, AOptions.Filter.Due, AError))
        return false;
    AOptions.Filter.HideDone = !ACall.Has(u"--show-done"_s);
    AOptions.Filter.ResponsibleNeedle = ACall.Value(u"--person"_s).trimmed();
    return true;
}

bool ReadCreateProjectOptions(const TRawCall &ACall, TCliOptions &AOptions, QString &AError)
{
    AOptions.ProjectName = ACall.Positional.at(1).trimmed();
    if (AOptions.ProjectName.isEmpty()) {
        AError = u"Bitte einen Projektnamen eingeben."_s;
        return false;
    }
    AOptions.ProjectDescription = ACall.Value(u"--description"_s).trimmed();
    AOptions.CatalogVersion = ACall.Value(u"--catalog"_s).trimmed();
    return true;
}

bool ReadCommandOptions(const TRawCall &ACall, TCliOptions &AOptions, QString &AError)
{
    switch (AOptions.Command) {
    case ccImportCatalog:
        AOptions.CatalogFile = ACall.Positional.at(1);
        AOptions.AllowRemoval = ACall.Has(u"--allow-removal"_s);
        return true;
    case ccCreateProject: return ReadCreateProjectOptions(ACall, AOptions, AError);
    case ccReport: return ReadReportOptions(ACall, AOptions, AError);
    case ccCockpit: return ReadCockpitOptions(ACall, AOptions, AError);
    case ccReferenceDocs: return ReadReferenceDocsOptions(ACall, AOptions, AError);
    case ccCatalogs:
    case ccProjects:
    case ccNone: return true;
    }
    return true;
}

} // namespace

TCliParseResult ParseCliArguments(const QStringList &AArguments)
{
    TCliParseResult result;
    if (HelpRequested(AArguments)) {
        result.Status = cpsHelp;
        return result;
    }
    TRawCall call;
    if (SplitArguments(AArguments, call, result.Error) && ReadCommand(call, result.Options, result.Error) &&
        ReadMode(call, result.Options, result.Error) &&
        ReadCommandOptions(call, result.Options, result.Error))
        result.Status = cpsRun;
    return result;
}

QString CliHelpText()
{
    return u"Aufruf: isms-cli [--db PFAD] BEFEHL [ARGUMENT] [OPTIONEN]\n"
           "        isms-cli --server URL --email E-MAIL [--insecure] BEFEHL [ARGUMENT] [OPTIONEN]\n"
           "\n"
           "Kommandozeile des ISMS nach IT-Grundschutz. Ohne --db und --server arbeitet sie\n"
           "auf der Datenbank des Desktop-Clients.\n"
           "\n"
           "Befehle:\n"
           "  import-catalog DATEI   Kompendium-XML oder OSCAL-Datei (Grundschutz++-Profil,\n"
           "                         Katalog) importieren; gibt Katalogversion und die Zahl\n"
           "                         der Bausteine und Anforderungen aus. Eine Datei ohne\n"
           "                         Bausteine oder Anforderungen wird abgewiesen, ebenso ein\n"
           "                         Import, der gespeicherte Bausteine löschen würde (mit\n"
           "                         der Zahl)\n"
           "      --allow-removal    Bausteine, die in der Datei fehlen, löschen; Bausteine\n"
           "                         mit Projektdaten bleiben erhalten\n"
           "  catalogs               gespeicherte Katalogversionen auflisten: Version, Titel\n"
           "  projects               Projekte auflisten: ID, Name, letzte Änderung,\n"
           "                         Katalogversion (durch Tabulatoren getrennt)\n"
           "  create-project NAME    Projekt mit Informationsverbund anlegen; gibt die ID aus\n"
           "      --catalog VERSION  Katalogversion des Projekts (Standard: 2023, sonst die\n"
           "                         einzige bzw. neueste Grundschutz++-Version)\n"
           "      --description TEXT Beschreibung\n"
           "  report PROJEKT-ID      Soll-Ist-Bericht: gibt die Zusammenfassung aus und\n"
           "                         schreibt die verlangten Dateien\n"
           "      --target ID        nur dieses Zielobjekt des Projekts\n"
           "      --csv DATEI        als CSV-Datei schreiben\n"
           "      --html DATEI       als HTML-Datei schreiben\n"
           "      --pdf DATEI        als PDF-Datei schreiben\n"
           "  cockpit PROJEKT-ID     offene Aufgaben, eine je Zeile (Art, Zielobjekt, Baustein,\n"
           "                         Anforderung, Titel, Status, Verantwortlich, Frist,\n"
           "                         überfällig; durch Tabulatoren getrennt), dann die Summe\n"
           "      --kind all|assessments|measures\n"
           "                         nur Bewertungen oder nur Maßnahmen (Standard: all)\n"
           "      --due all|overdue|week|dated|undated\n"
           "                         nach Frist: überfällig, in den nächsten sieben Tagen,\n"
           "                         mit oder ohne Frist (Standard: all)\n"
           "      --show-done        auch erledigte Einträge\n"
           "      --person TEXT      nur Einträge, deren Verantwortliche(r) TEXT enthält\n"
           "  reference-docs PROJEKT-ID\n"
           "                         Referenzdokumente A.1 bis A.6 für das Audit (A.5\n"
           "                         Risikoanalyse wird nicht erstellt), je Dokument und\n"
           "                         Format eine Datei; ohne Formatoption alle drei\n"
           "      --target ID        nur dieses Zielobjekt und alle darunter\n"
           "      --out ORDNER       Zielordner (wird angelegt, wenn er fehlt)\n"
           "      --csv, --html, --pdf\n"
           "                         nur diese Formate\n"
           "\n"
           "Allgemeine Optionen:\n"
           "  --db PFAD              lokale Datenbankdatei (Standard: die des Desktop-Clients)\n"
           "  --server URL           am ISMS-Server arbeiten; das Passwort wird von der\n"
           "                         Standardeingabe gelesen\n"
           "  --email E-MAIL         Anmeldename am Server\n"
           "  --insecure             TLS-Zertifikat des Servers nicht prüfen\n"
           "  -h, --help             diese Hilfe\n"
           "\n"
           "Exit-Status: 0 bei Erfolg, 1 bei einem Fehler, 2 bei einem falschen Aufruf.\n"_s;
}
