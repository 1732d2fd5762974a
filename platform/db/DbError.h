#pragma once

#include <QString>

#include <stdexcept>

// The error every data-access failure raises; its message is shown to the user as it stands.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The text to show the user for any error a handler caught.
inline QString errorMessage(const std::exception& error)
{
    if (const auto* dbError = dynamic_cast<const DbError*>(&error))
        return dbError->message();
    return QString::fromUtf8(error.what());
}
