/*
 * Keeps text pairs in a plain list and finds a key by a linear search through indexOf; its -1 lets
 * an add go on, makes a change, rename or delete return false, and gives a lookup an empty string.
 */
#include "platform/drawing/UserData.h"

qsizetype TUserData::indexOf(const QString& key) const
{
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).Key == key)
            return i;
    }
    return -1;
}

bool TUserData::AddKeyandValue(QString key, QString value)
{
    if (indexOf(key) >= 0)
        return false;
    m_records.append({std::move(key), std::move(value)});
    return true;
}

bool TUserData::ChangeValueByKey(const QString& key, const QString& value)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return false;
    m_records[i].Value = value;
    return true;
}

bool TUserData::ReNameKey(const QString& oldKey, const QString& newKey)
{
    const qsizetype i = indexOf(oldKey);
    if (i < 0)
        return false;
    m_records[i].Key = newKey;
    return true;
}

bool TUserData::DeleteRecordByKey(const QString& key)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return false;
    m_records.removeAt(i);
    return true;
}

QString TUserData::GetValueByKey(const QString& key) const
{
    // An empty result stands for a missing key as well as for a pair whose value is empty.
    const qsizetype i = indexOf(key);
    return i < 0 ? QString() : m_records.at(i).Value;
}

QString TUserData::GetKeyByNo(qsizetype index) const
{
    // With three pairs the numbers 0 to 2 are valid; -1 and 3 give an empty string.
    if (index < 0 || index >= m_records.size())
        return QString();
    return m_records.at(index).Key;
}
