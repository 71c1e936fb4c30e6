#pragma once

// What the requirements area of the main window shows, without widgets: one row of the
// requirements grid, and which detail controls the state allows.

#include "IsmsDomain.h"

struct TRequirementGridRow
{
    TRequirement Requirement;
    TRequirementAssessment Assessment;
    int MeasureCount = 0;
    bool Overdue = false;
};

struct TDetailEnabling
{
    // Status, responsible person and the due-date box.
    bool Fields = false;
    bool DueDate = false;
    bool NoteReadOnly = true;
    // "Umsetzung", or "Abweichungstext" for an inherited Baustein.
    QString NoteCaption;
    bool ExpandNote = false;
    bool AddOrDeleteMeasure = false;
    bool EditMeasure = false;
    // "Bearbeiten" when measures may be changed, else "Anzeigen".
    QString EditMeasureCaption;
};

// Input the window had to replace (a newer stored version, a save that failed): an
// assessment, or for an inherited Baustein the target's deviation text in Input.Note.
struct TKeptInput
{
    TRequirementAssessment Input;
    int BausteinId = 0;
    bool IsDeviation = false;
};
