#include "CatalogSearchService.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Ellipsis = u"…"_s;
// Characters kept on either side of the hit.
constexpr qsizetype ExcerptMargin = 45;

const std::array<QString, 4> RequirementFieldNames{u"Anforderungstext"_s, u"Anforderungstitel"_s,
                                                   u"Anforderungs-ID"_s, u"Rolle"_s};
const std::array<QString, 3> BausteinFieldNames{u"Baustein-ID"_s, u"Baustein-Titel"_s, u"Kapitel"_s};

std::array<QString, 4> RequirementFields(const TRequirement &ARequirement)
{
    return {ARequirement.Text, ARequirement.Title, ARequirement.ExternalId, ARequirement.ResponsibleRole};
}

std::array<QString, 3> BausteinFields(const TBaustein &ABaustein)
{
    return {ABaustein.ExternalId, ABaustein.Title, ABaustein.GroupName};
}

template <std::size_t N> std::array<QString, N> Folded(std::array<QString, N> AFields)
{
    for (QString &field : AFields)
        field = AsciiLowerCase(field);
    return AFields;
}

struct TFieldMatch
{
    // Index of the first field that holds the needle; -1 for none.
    int Field = -1;
    qsizetype Position = -1;
};

template <std::size_t N>
TFieldMatch FirstMatch(const std::array<QString, N> &AFolded, const QString &AFoldedNeedle)
{
    for (std::size_t field = 0; field < N; ++field) {
        const qsizetype position = AFolded[field].indexOf(AFoldedNeedle);
        if (position >= 0)
            return {int(field), position};
    }
    return {};
}

QString ExcerptAt(const QString &AText, qsizetype APosition, qsizetype ANeedleLength)
{
    // Counted from 1, as the excerpt is described.
    const qsizetype found = APosition + 1;
    const qsizetype start = qMax<qsizetype>(1, found - ExcerptMargin);
    const qsizetype end = qMin(AText.size(), found + ANeedleLength + ExcerptMargin);
    QString excerpt = TrimControl(AText.mid(start - 1, end - start + 1).replace(u"\r\n"_s, u" "_s));
    if (start > 1)
        excerpt.prepend(Ellipsis);
    if (end < AText.size())
        excerpt.append(Ellipsis);
    return excerpt;
}

TSearchHit NewHit(const TBaustein &ABaustein, const QString &AMatchField, const QString &APreviewText,
                  qsizetype APosition, qsizetype ANeedleLength)
{
    TSearchHit hit;
    hit.BausteinDbId = ABaustein.Id;
    hit.GroupName = ABaustein.GroupName;
    hit.BausteinLabel = ABaustein.ExternalId + u' ' + ABaustein.Title;
    hit.MatchField = AMatchField;
    hit.PreviewText = APreviewText;
    hit.Snippet = ExcerptAt(APreviewText, APosition, ANeedleLength);
    return hit;
}

} // namespace

TCatalogSearchService::TCatalogSearchService(const QVector<TBaustein> &ABausteine,
                                             const QVector<TRequirement> &ARequirements)
    : FBausteine(ABausteine), FRequirements(ARequirements)
{
    FFoldedBausteine.reserve(FBausteine.size());
    for (qsizetype index = 0; index < FBausteine.size(); ++index) {
        // A repeated id refers to the last Baustein that carries it.
        FBausteinIndexById.insert(FBausteine.at(index).Id, index);
        FFoldedBausteine.append(Folded(BausteinFields(FBausteine.at(index))));
    }
    FFoldedRequirements.reserve(FRequirements.size());
    for (const TRequirement &requirement : FRequirements)
        FFoldedRequirements.append(Folded(RequirementFields(requirement)));
}

QVector<TSearchHit> TCatalogSearchService::Search(const QString &ANeedle) const
{
    QVector<TSearchHit> hits;
    const QString needle = TrimControl(ANeedle);
    if (needle.isEmpty())
        return hits;
    const QString foldedNeedle = AsciiLowerCase(needle);
    QSet<int> bausteineWithHits;
    AddRequirementHits(foldedNeedle, needle.size(), hits, bausteineWithHits);
    AddBausteinHits(foldedNeedle, needle.size(), bausteineWithHits, hits);
    return hits;
}

void TCatalogSearchService::AddRequirementHits(const QString &AFoldedNeedle, qsizetype ANeedleLength,
                                               QVector<TSearchHit> &AHits,
                                               QSet<int> &ABausteineWithHits) const
{
    for (qsizetype index = 0; index < FRequirements.size(); ++index) {
        const TFieldMatch match = FirstMatch(FFoldedRequirements.at(index), AFoldedNeedle);
        if (match.Field < 0)
            continue;
        const TRequirement &requirement = FRequirements.at(index);
        // Remembered also when the Baustein is unknown: it gets no hit of its own either way.
        ABausteineWithHits.insert(requirement.BausteinDbId);
        const auto baustein = FBausteinIndexById.constFind(requirement.BausteinDbId);
        if (baustein == FBausteinIndexById.cend())
            continue;
        TSearchHit hit =
            NewHit(FBausteine.at(*baustein), RequirementFieldNames.at(match.Field),
                   RequirementFields(requirement).at(match.Field), match.Position, ANeedleLength);
        hit.RequirementId = requirement.Id;
        hit.RequirementLabel = requirement.ExternalId + u' ' + requirement.Title;
        AHits.append(hit);
    }
}

void TCatalogSearchService::AddBausteinHits(const QString &AFoldedNeedle, qsizetype ANeedleLength,
                                            const QSet<int> &ASkipped, QVector<TSearchHit> &AHits) const
{
    for (qsizetype index = 0; index < FBausteine.size(); ++index) {
        const TBaustein &baustein = FBausteine.at(index);
        if (ASkipped.contains(baustein.Id))
            continue;
        const TFieldMatch match = FirstMatch(FFoldedBausteine.at(index), AFoldedNeedle);
        if (match.Field < 0)
            continue;
        TSearchHit hit = NewHit(baustein, BausteinFieldNames.at(match.Field),
                                BausteinFields(baustein).at(match.Field), match.Position, ANeedleLength);
        hit.RequirementLabel = u"—"_s;
        AHits.append(hit);
    }
}

bool TCatalogSearchService::FindBaustein(int AId, TBaustein &ABaustein) const
{
    const auto found = FBausteinIndexById.constFind(AId);
    if (found == FBausteinIndexById.cend())
        return false;
    ABaustein = FBausteine.at(*found);
    return true;
}

QVector<TRequirement> TCatalogSearchService::RequirementsOf(int ABausteinId) const
{
    QVector<TRequirement> requirements;
    for (const TRequirement &requirement : FRequirements) {
        if (requirement.BausteinDbId == ABausteinId)
            requirements.append(requirement);
    }
    return requirements;
}

QVector<int> TCatalogSearchService::FilterRequirements(const QVector<TRequirement> &ARequirements,
                                                       const QString &ANeedle)
{
    const QString foldedNeedle = AsciiLowerCase(TrimControl(ANeedle));
    QVector<int> shown;
    for (qsizetype index = 0; index < ARequirements.size(); ++index) {
        if (foldedNeedle.isEmpty() ||
            FirstMatch(Folded(RequirementFields(ARequirements.at(index))), foldedNeedle).Field >= 0)
            shown.append(int(index));
    }
    return shown;
}
