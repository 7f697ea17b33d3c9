#pragma once

#include "core/CalendarImport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The weekdays chosen for make-up days, kept in Config.ini by date so that
// the next import (and the subscription) follows them.
inline const QString cIniWeekdayChoices = QStringLiteral("CalendarWeekdays");
TWeekdayChoices LoadWeekdayChoices(const QString &AConfigFile,
                                   const QList<TCalendarEntry> &AEntries);
void SaveWeekdayChoices(const QString &AConfigFile, const QList<TCalendarEntry> &AEntries);

// A calendar file looked at before anything of it is stored: every entry
// with its dates and what will happen to it (添加, 已存在, 无法读取 or 不导入,
// with why), and for each make-up day to add the weekday whose plans it
// follows, chosen in the list. 导入 (Enter) hands the entries on to be
// stored at once; 取消 stores nothing. One window, shown again for every
// import; it does not wait.
class TfrmCalendarImport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCalendarImport(QWidget *AParent);

    void Open(const QString &AFile, const QList<TImportItem> &AItems);
    // The entries as they are to be stored: make-up days with the weekday
    // chosen in the list.
    QList<TCalendarEntry> Chosen() const;

signals:
    void ImportChosen();

private:
    QLabel *lblCalendarImport;
    QTableWidget *tblCalendarImport;
    QPushButton *btnImport;
    QPushButton *btnCancel;
    QList<TImportItem> FItems;
    // The weekday list of each row that has one, by row.
    QList<QComboBox *> FWeekdayLists;
};
