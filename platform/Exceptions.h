#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of every error the program raises itself. Handlers that do not catch
// one let it travel to the application object, which shows its message.
class EAppError : public std::exception
{
public:
    explicit EAppError(const QString &AMessage) : FMessage(AMessage), FUtf8(AMessage.toUtf8()) {}
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A date or time text that the process formats cannot read.
class EConvertError : public EAppError
{
public:
    using EAppError::EAppError;
};

// Any failure of the database layer; Code is the engine's result code (0 when
// the failure did not come from the engine).
class ESqliteException : public EAppError
{
public:
    ESqliteException(const QString &AMessage, int ACode = 0) : EAppError(AMessage), FCode(ACode) {}
    int Code() const noexcept { return FCode; }

private:
    int FCode;
};

// A music file that cannot be played, or no sound device to play it on. The
// message names the file and says in the user's words what to do; the
// library's own text, when there is one, goes last for whoever looks into it.
class EPlayError : public EAppError
{
public:
    // NoDevice is the one kind that is not about the file: the device may
    // work again for the next file.
    enum class TKind
    {
        NoFile,
        Missing,
        Folder,
        Unreadable,
        Empty,
        NotMusic,
        NoDevice
    };

    EPlayError(TKind AKind, const QString &APath, const QString &AReason,
               const QString &ADetail = QString())
        : EAppError(Compose(APath, AReason, ADetail)), FKind(AKind), FPath(APath), FReason(AReason),
          FDetail(ADetail)
    {
    }
    TKind Kind() const noexcept { return FKind; }
    const QString &Path() const noexcept { return FPath; }
    const QString &Reason() const noexcept { return FReason; }
    const QString &Detail() const noexcept { return FDetail; }

private:
    static QString Compose(const QString &APath, const QString &AReason, const QString &ADetail)
    {
        const QString gap = QStringLiteral("\r\r");
        QString text = QStringLiteral("无法播放音乐文件");
        // No file chosen: an empty line would say nothing.
        if (!APath.isEmpty())
            text += gap + APath;
        text += gap + AReason;
        if (!ADetail.isEmpty())
            text += gap + QStringLiteral("(详细信息: ") + ADetail + QLatin1Char(')');
        return text;
    }

    TKind FKind;
    QString FPath;
    QString FReason;
    QString FDetail;
};
