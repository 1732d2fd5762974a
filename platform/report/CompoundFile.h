#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes a compound file (the structured storage container of the binary Office formats):
// version 3, 512-byte sectors, streams in the root storage only. Streams shorter than 4096
// bytes go into the mini stream, as readers expect.
class CompoundFileWriter
{
public:
    // Adds a stream to the root storage; names are at most 31 characters.
    void addStream(const QString& name, const QByteArray& data);
    QByteArray build() const;

private:
    struct Stream
    {
        QString name;
        QByteArray data;
    };
    QList<Stream> m_streams;
};
