#include "ImportBudget.h"

using namespace Qt::Literals::StringLiterals;

TImportBudget::TImportBudget(qint64 AInputBytes, const QString &AInputName, TCancelCheck ACancelCheck)
    : FInputBytes(AInputBytes), FInputName(AInputName), FCancelCheck(std::move(ACancelCheck))
{
}

void TImportBudget::AddInput(qint64 ABytes)
{
    FInputBytes += ABytes;
}

QString TImportBudget::Take(const TBaustein &ABaustein)
{
    return TakeRecord(StoredChars(ABaustein), u"Baustein "_s + ABaustein.ExternalId);
}

QString TImportBudget::Take(const TRequirement &ARequirement)
{
    return TakeRecord(StoredChars(ARequirement), u"Anforderung "_s + ARequirement.ExternalId);
}

QString TImportBudget::TakeText(qint64 AChars, const QString &AWhere)
{
    if (AChars > Remaining())
        return TextRefusal(AWhere);
    FSpentChars += AChars;
    return {};
}

QString TImportBudget::TakeRecord(qint64 AChars, const QString &AWhere)
{
    if (++FRecords > MaxRecords) {
        QString input = FInputName;
        input[0] = input[0].toUpper();
        return u"%1 enthält mehr als %2 Bausteine und Anforderungen."_s.arg(input,
                                                                            QString::number(MaxRecords));
    }
    return TakeText(AChars, AWhere);
}

QString TImportBudget::TextRefusal(const QString &AWhere) const
{
    return u"Die Anforderungstexte wären mehr als %1-mal so lang wie %2 (%3)."_s.arg(
        QString::number(TextCharsPerInputByte), FInputName, AWhere);
}

QString TImportBudget::NestingRefusal(const QString &AWhat)
{
    return u"%1 sind tiefer als %2 Ebenen ineinander verschachtelt."_s.arg(AWhat,
                                                                           QString::number(MaxNestingLevels));
}

QString TImportBudget::CancelledText()
{
    return u"Der Import wurde abgebrochen."_s;
}

qint64 TImportBudget::StoredChars(const TBaustein &ABaustein)
{
    return ABaustein.ExternalId.size() + ABaustein.Title.size() + ABaustein.GroupName.size() +
           ABaustein.CatalogVersion.size();
}

qint64 TImportBudget::StoredChars(const TRequirement &ARequirement)
{
    return ARequirement.ExternalId.size() + ARequirement.BausteinExternalId.size() +
           ARequirement.Title.size() + ARequirement.Text.size() + ARequirement.ResponsibleRole.size();
}
