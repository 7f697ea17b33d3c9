#pragma once

#include <QDialog>

class TDateEntry;
class QLabel;
class TGridView;
class TVirtualTreeAdapter;
struct TDataStore;
class TClock;

inline const QString cCaptionDayPreview = QStringLiteral("某天的播放安排");

// Any date's plans: the ones that will play, in order, and why the others
// will not. Read from the database each time a date is picked.
class TfrmDayPreview : public QDialog
{
    Q_OBJECT
public:
    TfrmDayPreview(TDataStore &AStore, const TClock &AClock, QWidget *AParent);
    ~TfrmDayPreview() override;

    // Shows the preview of the date in the date box.
    void ShowPreview();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    TDataStore &FStore;
    const TClock &FClock;
    TDateEntry *dePreviewDate;
    QLabel *lblDayNote;
    TGridView *vstPreview;
    TVirtualTreeAdapter *FVSTPreview;
};
