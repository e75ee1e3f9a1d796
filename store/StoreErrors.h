#pragma once

#include <QString>
#include <exception>

// Failures the store does not handle itself. They travel up to the application's error
// report, which shows Message to the user.
class StoreError : public std::exception
{
public:
    explicit StoreError(QString message)
        : Message(std::move(message))
        , m_utf8(Message.toUtf8())
    { }
    const char* what() const noexcept override { return m_utf8.constData(); }

    const QString Message;

private:
    QByteArray m_utf8;
};

// A value that cannot be read as its type, or a format that does not fit its argument.
class ConversionError : public StoreError
{
public:
    using StoreError::StoreError;
};

// A statement the database engine refused.
class DatabaseError : public StoreError
{
public:
    using StoreError::StoreError;
};
