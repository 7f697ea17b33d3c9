#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;
class TSnapcastControl;

inline const QString cBuildingsCaption = QStringLiteral("网络广播 - 各楼宇的播放器");
inline const QString cBuildingsOnline = QStringLiteral("在线");
inline const QString cBuildingsOffline = QStringLiteral("离线");
inline const QString cBuildingsReached =
    QStringLiteral("网络广播服务器 %1:%2 已连接，共 %3 个楼宇，%4 个在线。");
inline const QString cBuildingsNotReached =
    QStringLiteral("连接不上网络广播服务器 %1:%2（%3），每 5 秒重试一次。");
inline const QString cBuildingsOff =
    QStringLiteral("网络广播没有打开：在【系统设置】的“声音输出”中选择“网络广播”。");

// The buildings at a glance: the players the network broadcast server
// lists, as its notifications tell of them. A name, volume or mute changed
// here is stored on the server.
class TfrmBuildings : public QDialog
{
    Q_OBJECT
public:
    // Columns of the list.
    enum : int
    {
        ColName,
        ColState,
        ColVolume,
        ColMuted,
        ColLatency,
        ColCount
    };

    TfrmBuildings(TSnapcastControl &AControl, QWidget *AParent = nullptr);

    QTableWidget *List() const { return FList; }
    QLabel *Summary() const { return FSummary; }
    QLabel *Message() const { return FMessage; }

private:
    void Fill();
    void NameEdited(int ARow);

    TSnapcastControl &FControl;
    QLabel *FSummary;
    QTableWidget *FList;
    QLabel *FMessage;
    // While the list is filled, its own changes are not the user's.
    bool FFilling = false;
};
