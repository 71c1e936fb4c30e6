#include "OscalCatalogWalker.h"

#include "DomainTexts.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QString Text(const QJsonObject &AObject, QStringView AKey)
{
    return AObject.value(AKey).toString();
}

QJsonArray Array(const QJsonObject &AObject, QStringView AKey)
{
    return AObject.value(AKey).toArray();
}

// The value of the first prop of that name, or empty.
QString PropValue(const QJsonObject &AObject, QStringView AName)
{
    for (const QJsonValue &prop : Array(AObject, u"props")) {
        const QJsonObject object = prop.toObject();
        if (object.value(u"name").toString() == AName)
            return Text(object, u"value");
    }
    return {};
}

QJsonObject FirstPart(const QJsonObject &AControl, QStringView AName)
{
    for (const QJsonValue &part : Array(AControl, u"parts")) {
        const QJsonObject object = part.toObject();
        if (object.value(u"name").toString() == AName)
            return object;
    }
    return {};
}

void Accept(const QString &ABudgetRefusal)
{
    if (!ABudgetRefusal.isEmpty())
        throw TOscalImportFailure{ABudgetRefusal};
}

void RefuseDeeperThanAllowed(int ALevel, const QString &AWhat)
{
    if (ALevel > TImportBudget::MaxNestingLevels)
        throw TOscalImportFailure{TImportBudget::NestingRefusal(AWhat)};
}

// The prose of a part and of the parts nested in it, one paragraph each.
void CollectProse(const QJsonObject &APart, QStringList &AParagraphs, int ALevel = 1)
{
    RefuseDeeperThanAllowed(ALevel, u"Textteile"_s);
    const QString prose = TrimControl(Text(APart, u"prose"));
    if (!prose.isEmpty())
        AParagraphs.append(prose);
    for (const QJsonValue &part : Array(APart, u"parts"))
        CollectProse(part.toObject(), AParagraphs, ALevel + 1);
}

TRequirementLevel SecLevelToRequirementLevel(const QString &ASecLevel)
{
    if (ASecLevel == u"normal-SdT")
        return rlStandard;
    if (ASecLevel == u"erhöht")
        return rlErhoeht;
    return rlUnknown;
}

QString GroupCaption(const QJsonObject &AGroup)
{
    return TrimControl(Text(AGroup, u"id") + u' ' + Text(AGroup, u"title"));
}

} // namespace

void RefuseWhenCancelled(const TImportBudget &ABudget)
{
    if (ABudget.IsCancelled())
        throw TOscalImportFailure{TImportBudget::CancelledText()};
}

void TOscalSelection::Add(const TOscalSelection &AOther)
{
    All = All || AOther.All;
    Ids.unite(AOther.Ids);
    WithChildControls.unite(AOther.WithChildControls);
}

TOscalCatalogWalker::TOscalCatalogWalker(const QJsonObject &ACatalog, TStandardType AStandard,
                                         const QHash<QString, QString> &AParameterValues,
                                         TImportBudget &ABudget)
    : FCatalog(ACatalog), FStandard(AStandard), FParameterValues(AParameterValues), FBudget(ABudget)
{
}

void TOscalCatalogWalker::Walk(const TOscalSelection &ASelection, TGrundschutzImportResult &AResult)
{
    FSelection = ASelection;
    FFoundIds.clear();
    FParameterScopes.clear();
    FResult = &AResult;
    const QString catalogTitle = TrimControl(Text(FCatalog.value(u"metadata").toObject(), u"title"));
    for (const QJsonValue &group : Array(FCatalog, u"groups"))
        WalkGroup(group.toObject(), catalogTitle, 1);
    FResult = nullptr;
}

QStringList TOscalCatalogWalker::MissingIds(const TOscalSelection &ASelection) const
{
    QStringList missing;
    for (const QString &id : ASelection.Ids)
        if (!FFoundIds.contains(id))
            missing.append(id);
    std::sort(missing.begin(), missing.end());
    return missing;
}

void TOscalCatalogWalker::WalkGroup(const QJsonObject &AGroup, const QString &AGroupName, int ALevel)
{
    RefuseDeeperThanAllowed(ALevel, u"Gruppen"_s);
    RefuseWhenCancelled(FBudget);
    const QString bausteinId = Text(AGroup, u"id");
    const QJsonArray controls = Array(AGroup, u"controls");
    if (!controls.isEmpty()) {
        const qsizetype bausteinIndex = FResult->Bausteine.size();
        const qsizetype requirementCount = FResult->Requirements.size();
        for (const QJsonValue &control : controls)
            WalkControl(control.toObject(), bausteinId, false, 1);
        if (FResult->Requirements.size() > requirementCount) {
            TBaustein baustein;
            baustein.Standard = FStandard;
            baustein.ExternalId = bausteinId;
            baustein.Title = TrimControl(Text(AGroup, u"title"));
            baustein.GroupName = AGroupName;
            baustein.CatalogVersion = FResult->CatalogVersion;
            Accept(FBudget.Take(baustein));
            FResult->Bausteine.insert(bausteinIndex, baustein);
        }
    }
    const QString caption = GroupCaption(AGroup);
    for (const QJsonValue &group : Array(AGroup, u"groups"))
        WalkGroup(group.toObject(), caption, ALevel + 1);
}

void TOscalCatalogWalker::WalkControl(const QJsonObject &AControl, const QString &ABausteinId,
                                      bool AParentTaken, int ALevel)
{
    RefuseDeeperThanAllowed(ALevel, u"Anforderungen"_s);
    RefuseWhenCancelled(FBudget);
    const QString id = Text(AControl, u"id");
    const bool listed = FSelection.Ids.contains(id);
    if (listed)
        FFoundIds.insert(id);
    const bool selected = FSelection.All || listed || AParentTaken;

    TParameterScope &scope = FParameterScopes.emplace_back();
    for (const QJsonValue &param : Array(AControl, u"params")) {
        const QJsonObject object = param.toObject();
        scope.insert(Text(object, u"id"), Text(object, u"label"));
    }
    if (selected)
        FResult->Requirements.append(MakeRequirement(AControl, ABausteinId));
    const bool childrenTaken = AParentTaken || FSelection.WithChildControls.contains(id);
    for (const QJsonValue &child : Array(AControl, u"controls"))
        WalkControl(child.toObject(), ABausteinId, childrenTaken, ALevel + 1);
    FParameterScopes.pop_back();
}

TRequirement TOscalCatalogWalker::MakeRequirement(const QJsonObject &AControl, const QString &ABausteinId)
{
    const QJsonObject statement = FirstPart(AControl, u"statement");
    TRequirement requirement;
    requirement.Standard = FStandard;
    requirement.ExternalId = Text(AControl, u"id");
    requirement.BausteinExternalId = ABausteinId;

    const QString germanTitle = PropValue(AControl, u"de-title");
    requirement.Title = TrimControl(germanTitle.isEmpty() ? Text(AControl, u"title") : germanTitle);
    const QString modalVerb = PropValue(statement, u"modal_verb");
    if (!modalVerb.isEmpty())
        requirement.Title += u" ("_s + modalVerb + u')';
    QString role = PropValue(AControl, u"responsible_role");
    if (role.isEmpty())
        role = PropValue(statement, u"responsible_role");
    requirement.ResponsibleRole = TrimControl(role);
    if (!requirement.ResponsibleRole.isEmpty())
        requirement.Title += u" ["_s + requirement.ResponsibleRole + u']';

    QStringList paragraphs;
    CollectProse(statement, paragraphs);
    CollectProse(FirstPart(AControl, u"guidance"), paragraphs);
    const qint64 textLimit = FBudget.Remaining() - TImportBudget::StoredChars(requirement);
    requirement.Text = ResolveParameters(paragraphs.join(u"\r\n\r\n"_s), textLimit, requirement.ExternalId);
    requirement.Level = SecLevelToRequirementLevel(PropValue(AControl, u"sec_level"));
    requirement.Withdrawn = PropValue(AControl, u"status") == u"withdrawn";
    Accept(FBudget.Take(requirement));
    return requirement;
}

// Stops before the text would outgrow ALimit, so that a parameter inserted many times
// never builds the text it would give.
QString TOscalCatalogWalker::ResolveParameters(const QString &AProse, qint64 ALimit,
                                               const QString &AControlId) const
{
    // An id holds no brace: a run of "{{insert:param,…" without a closing "}}" would otherwise
    // be scanned again from each of its openings, quadratic in the length of the text.
    static const QRegularExpression insert(u"\\{\\{\\s*insert:\\s*param,\\s*([^\\s{}]+)\\s*\\}\\}"_s);
    if (!AProse.contains(u"{{"))
        return AProse;
    QString result;
    qsizetype done = 0;
    QRegularExpressionMatchIterator matches = insert.globalMatch(AProse);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString id = match.captured(1);
        const QString value = ParameterText(id);
        const qsizetype before = match.capturedStart() - done;
        if (result.size() + before + value.size() > ALimit)
            throw TOscalImportFailure{
                FBudget.TextRefusal(u"Anforderung %1, Parameter „%2“"_s.arg(AControlId, id))};
        result += QStringView(AProse).mid(done, before);
        result += value;
        done = match.capturedEnd();
    }
    result += QStringView(AProse).mid(done);
    return result;
}

// The value the profile sets, else the label of the innermost scope that has one, else the id.
QString TOscalCatalogWalker::ParameterText(const QString &AId) const
{
    const auto value = FParameterValues.constFind(AId);
    if (value != FParameterValues.cend())
        return value.value();
    for (auto scope = FParameterScopes.rbegin(); scope != FParameterScopes.rend(); ++scope) {
        const auto label = scope->constFind(AId);
        if (label != scope->cend())
            return label.value();
    }
    return AId;
}
