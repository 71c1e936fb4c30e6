#pragma once

// The project selection dialog: lists the available projects and returns the one to open.

#include "IsmsDomain.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class TProjectOpenForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TProjectOpenForm(QWidget *AParent = nullptr);

    // True when a project was chosen; ASelected is then a copy of it.
    [[nodiscard]] static bool Execute(const QVector<TProject> &AProjects, TProject &ASelected, bool ARemote);
    // One list entry: name, in server mode the id, the last change, in server mode the
    // role or the public mark.
    static QString ProjectListText(const TProject &AProject, bool ARemote);

  private:
    void BuildControls();
    void FillList(bool ARemote);
    void btnOkClick();

    QLabel *lblHint = nullptr;
    QListWidget *lstProjects = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    QVector<TProject> FProjects;
};
