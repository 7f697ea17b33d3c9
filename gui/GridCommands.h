#pragma once

// What the main window's grid menus share: the editing items, the question
// before deleting everything, and how an editor is opened.
#include "core/GridModel.h"
#include "gui/Images.h"
#include "gui/MyHelper.h"
#include "gui/ufrmEditMaster.h"
#include "gui/ufrmMain.h"

#include <QMenu>

// The end of the questions before deleting all plans, holidays or make-up
// workdays.
inline const QString cAskDeleteTail =
    QStringLiteral("删除后不能恢复！\r\r选择【是】继续删除，选择【否】取消操作。");

// The items the plan menus, the holiday menu and the make-up workday menu
// share, from "添加" on.
inline void AddEditItems(QMenu *AMenu)
{
    const QList<QIcon> &images = PopMenuImages();
    AMenu->addAction(images.at(1), cMniAdd);
    AMenu->addAction(images.at(2), cMniEdit);
    AMenu->addAction(images.at(3), cMniDelete);
    AMenu->addSeparator();
    AMenu->addAction(images.at(4), cMniEnable);
    AMenu->addAction(images.at(5), cMniDisable);
    AMenu->addSeparator();
    AMenu->addAction(cMniEnableAll);
    AMenu->addAction(cMniDisableAll);
    AMenu->addAction(cMniDeleteAll);
}

// A window created on first use, owned by the main window and kept.
template <typename TWindow, typename... TArgs> TWindow *Reused(TWindow *&AWindow, TArgs... AArgs)
{
    if (!AWindow)
        AWindow = new TWindow(AArgs...);
    return AWindow;
}

// Shows an editor without waiting for it, in front.
inline void ShowEditor(QWidget *AEditor, const QString &ACaption)
{
    AEditor->setWindowTitle(ACaption);
    AEditor->show();
    AEditor->raise();
    AEditor->activateWindow();
}

// "添加" (ARow null) or "修改" of ARow in the editor of a kind: its fields,
// its OK caption and its title "<command>: <kind>".
template <typename TEditor> void OpenEditor(TEditor *AEditor, const QString &AKind, PGridData ARow)
{
    if (ARow)
        AEditor->InitData(ARow);
    AEditor->SetOkCaption(ARow ? cBtnEdit : cBtnAdd);
    ShowEditor(AEditor, (ARow ? cMniEdit : cMniAdd) + QStringLiteral(": ") + AKind);
}
