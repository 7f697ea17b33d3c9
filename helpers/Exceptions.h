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
