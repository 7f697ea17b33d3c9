/*
 * Follows one calendar address from Config.ini and feeds its new entries into the data store. The
 * hourly timer calls Check, which fetches only when an address is set, no read is under way and
 * LastRead is not today. Fetch reads a local file on a worker thread, or sends a web request whose
 * finish leads to Answered, which passes the bytes to a worker thread as well. When that thread
 * ends, Store applies the import rules and marks today as read. Every failure goes through Failed.
 * FReply and FReader together make up Busy, so only one read runs at a time.
 */
#include "gui/CalendarFeed.h"

#include "core/CalendarImport.h"
#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "core/ImportRules.h"
#include "core/IniHelper.h"
#include "gui/MyHelper.h"
#include "gui/ufrmCalendarImport.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {

// A local file as a path or a file: address; empty for a web address.
QString LocalPath(const QString &AUrl)
{
    const QUrl url(AUrl);
    if (url.isLocalFile())
        return url.toLocalFile();
    // A path with no scheme is kept as it stands, and so is one whose scheme is a single letter,
    // as with a drive letter such as C:\cal.ics. A text of two characters or fewer, such as "C:",
    // is refused.
    if (url.scheme().isEmpty() || (url.scheme().size() == 1 && AUrl.size() > 2))
        return AUrl;
    return QString();
}

bool IsWebAddress(const QString &AUrl)
{
    // Strict parsing and a required host mean that a malformed text or "http:cal.ics" is not taken
    // as a web address.
    const QUrl url(AUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

} // namespace

TCalendarFeed::TCalendarFeed(TDataStore &AStore, const TClock &AClock, QString AConfigFile,
                             QObject *AParent)
    : QObject(AParent), FStore(AStore), FClock(AClock), FConfigFile(std::move(AConfigFile))
{
    // Once an hour is enough to see that a day has begun.
    tmrCheck = new QTimer(this);
    tmrCheck->setObjectName(QStringLiteral("tmrCalendarFeed"));
    tmrCheck->setInterval(3600 * 1000);
    // Nobody may be there: whatever goes wrong is said without waiting.
    connect(tmrCheck, &QTimer::timeout, this, [this] { RunUnattended([this] { Check(); }); });
    tmrCheck->start();
}

TCalendarFeed::~TCalendarFeed()
{
    // FReader is a QPointer, so it is null once a finished thread has been deleted. Only a running
    // read is waited for.
    if (FReader)
        FReader->wait();
}

QString TCalendarFeed::Url() const
{
    return IniReadString(cIniCalendar, cKeyCalendarUrl, QString(), FConfigFile).trimmed();
}

QString TCalendarFeed::Today() const
{
    return DateToStr(FClock.Now().date());
}

bool TCalendarFeed::SetUrl(const QString &AUrl, QString *AWhy)
{
    const QString url = AUrl.trimmed();
    QString why;
    if (url.size() > 2048)
        why = QStringLiteral("地址太长。");
    else if (!url.isEmpty() && !IsWebAddress(url) && LocalPath(url).isEmpty())
        why = QStringLiteral("只能订阅本机的文件或 http/https 网址。");
    else if (!url.isEmpty() && !IsWebAddress(url) && !QFileInfo(LocalPath(url)).isFile())
        why = QStringLiteral("找不到文件“%1”。").arg(LocalPath(url));
    if (!why.isEmpty()) {
        if (AWhy)
            *AWhy = why;
        return false;
    }
    // Clearing both days makes the new address be read today, and its failure be said even if the
    // old one already failed today.
    if (!IniWriteString(cIniCalendar, cKeyCalendarUrl, url, FConfigFile) ||
        !IniWriteString(cIniCalendar, cKeyCalendarRead, QString(), FConfigFile) ||
        !IniWriteString(cIniCalendar, cKeyCalendarFailSaid, QString(), FConfigFile)) {
        if (AWhy)
            *AWhy = IniLastError();
        return false;
    }
    if (FReply) {
        // The flag makes Answered drop the aborted reply without a notice.
        FReply->setProperty("replaced", true);
        FReply->abort();
    }
    if (!url.isEmpty())
        Fetch();
    return true;
}

void TCalendarFeed::Check()
{
    if (Url().isEmpty() || Busy())
        return;
    if (IniReadString(cIniCalendar, cKeyCalendarRead, QString(), FConfigFile) == Today())
        return;
    Fetch();
}

void TCalendarFeed::Fetch()
{
    const QString url = Url();
    if (url.isEmpty() || Busy())
        return;
    if (!IsWebAddress(url)) {
        const QString path = LocalPath(url);
        return ReadOffThread([path] { return ReadCalendarFile(path); });
    }
    QNetworkRequest request{QUrl(url)};
    // When the timeout ends the transfer, the reply fails with OperationCanceledError, which
    // Answered reports as no answer.
    request.setTransferTimeout(TimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Made when first needed: most schools follow no web address.
    if (!FNetwork)
        FNetwork = new QNetworkAccessManager(this);
    FReply = FNetwork->get(request);
    // A calendar is small: more than an import takes is refused as it comes.
    connect(FReply, &QNetworkReply::downloadProgress, this,
            [this](qint64 AReceived, qint64 ATotal) {
                // ATotal is -1 when the size is unknown. In that case only the received count can
                // trip the limit.
                if (FReply && (AReceived > cMaxImportBytes || ATotal > cMaxImportBytes)) {
                    FReply->setProperty("tooBig", true);
                    FReply->abort();
                }
            });
    connect(FReply, &QNetworkReply::finished, this,
            [this, url] { RunUnattended([this, url] { Answered(url); }); });
}

void TCalendarFeed::Answered(const QString &AUrl)
{
    QNetworkReply *reply = FReply;
    // FReply is cleared first, so Busy is false from here on and a second call for this reply
    // finds nothing to do.
    FReply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->property("tooBig").toBool())
        return Failed(BigFileRule());
    // Stopped for another address: nothing to say about this one.
    if (reply->property("replaced").toBool())
        return;
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return Failed(QStringLiteral("%1 秒内没有回答").arg(std::max(1, TimeoutMs / 1000)));
    if (reply->error() != QNetworkReply::NoError)
        return Failed(reply->errorString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && status != 200)
        return Failed(QStringLiteral("服务器回答 %1").arg(status));
    // One byte past the limit is enough to tell an over-long body apart from one exactly at it.
    const QByteArray bytes = reply->read(cMaxImportBytes + 1);
    const QString name = QUrl(AUrl).path();
    ReadOffThread([bytes, name] { return ReadCalendarText(bytes, name); });
}

void TCalendarFeed::ReadOffThread(std::function<TCalendarRead()> ARead)
{
    // Up to 20 MB read and taken apart beside the timers that start plans.
    auto read = std::make_shared<TCalendarRead>();
    // The result is shared, because the worker writes it and the finished handler on this object's
    // thread reads it afterwards.
    FReader = QThread::create([ARead, read] { *read = ARead(); });
    connect(FReader, &QThread::finished, this, [this, read] {
        FReader->deleteLater();
        // FReader is cleared before Store runs, so a notice or a check that comes from it does not
        // see a read under way.
        FReader = nullptr;
        RunUnattended([this, read] {
            try {
                Store(*read);
            } catch (const EAppError &e) {
                Failed(e.Message());
            }
        });
    });
    FReader->start();
}

void TCalendarFeed::Store(const TCalendarRead &ARead)
{
    if (!ARead.Error.isEmpty())
        return Failed(ARead.Error);
    const TCalendarRead &read = ARead;
    const TWeekdayChoices choices = LoadWeekdayChoices(FConfigFile, read.Entries);
    QList<TImportItem> plan;
    const TImportSummary summary = ImportCalendar(FStore, read.Entries, nullptr, choices, &plan);
    if (!summary.Error.isEmpty())
        return Failed(summary.Error);
    // LastRead is set only after a successful import. A failure leaves it as it was, so the hourly
    // check tries again.
    IniWriteString(cIniCalendar, cKeyCalendarRead, Today(), FConfigFile);
    IniWriteString(cIniCalendar, cKeyCalendarFailSaid, QString(), FConfigFile);
    // When nothing was added, neither OnStored nor OnNotice is called.
    if (summary.Added.isEmpty())
        return;
    QStringList guessed;
    for (const TImportItem &item : plan)
        if (item.Action == TImportAction::Add && item.Guessed)
            guessed << DateToStr(item.Entry.Begin);
    QString text = QStringLiteral("从订阅的日历“%1”添加了 %2 项：\r%3")
                       .arg(Url())
                       .arg(summary.Added.size())
                       .arg(summary.Added.join('\r'));
    if (!guessed.isEmpty())
        text += QStringLiteral("\r\r日历没有说这些调休上班日按哪天的计划播放，已按周一：%1。"
                               "可在【调休上班日】中修改。")
                    .arg(guessed.join(QStringLiteral("、")));
    if (OnStored)
        OnStored();
    if (OnNotice)
        OnNotice(text);
}

void TCalendarFeed::Failed(const QString &AWhy)
{
    qWarning("calendar %s: %s", qPrintable(Url()), qPrintable(AWhy));
    // The warning above is logged on every failure, but the notice appears at most once per day,
    // until a success clears FailSaid.
    if (IniReadString(cIniCalendar, cKeyCalendarFailSaid, QString(), FConfigFile) == Today())
        return;
    IniWriteString(cIniCalendar, cKeyCalendarFailSaid, Today(), FConfigFile);
    if (OnNotice)
        OnNotice(QStringLiteral("无法读取订阅的日历“%1”：%2\r\r节假日没有改变；程序会再试，"
                                "今天不再提示。")
                     .arg(Url(), AWhy));
}
