#pragma once

#include <QList>
#include <QString>

struct TUserDataRec
{
    QString Key;
    QString Value;
    bool operator==(const TUserDataRec&) const = default;
};

// Ordered (Key, Value) text pairs carried by a drawing and by every shape. Keys are compared
// exactly (case-sensitive, whole text); every operation acts on the first pair whose key matches.
class TUserData
{
public:
    TUserData() = default;

    // False (nothing added) when the key is there already.
    bool AddKeyandValue(QString key, QString value);
    bool ChangeValueByKey(const QString& key, const QString& value);
    bool ReNameKey(const QString& oldKey, const QString& newKey);
    bool DeleteRecordByKey(const QString& key);
    QString GetValueByKey(const QString& key) const;
    QString GetKeyByNo(qsizetype index) const;
    qint32 GetCount() const { return static_cast<qint32>(m_records.size()); }
    void ClearAll() { m_records.clear(); }
    void reserve(qsizetype count) { m_records.reserve(count); }
    void Assign(const TUserData& other) { m_records = other.m_records; }

    const QList<TUserDataRec>& UserDataRecord() const { return m_records; }
    void setUserDataRecord(const QList<TUserDataRec>& records) { m_records = records; }

    bool operator==(const TUserData&) const = default;

private:
    qsizetype indexOf(const QString& key) const;

    QList<TUserDataRec> m_records;
};
