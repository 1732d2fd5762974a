// The older edition's Access file read through libmdb. libmdb lists the tables, walks the data
// pages and turns texts into UTF-8; the rest is done here from the row itself: null flags (libmdb
// hands out an empty text for both null and empty), numbers, and dates from their stored double
// (libmdb's own date text is wrong before 1899-12-30). Rows flagged deleted (0x4000 in their offset
// word) are passed over by libmdb's row walk.

#include "import/LegacySource.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <mdbtools.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBindSize = 128 * 1024;
constexpr quint16 kOffsetMask = 0x1FFF;
constexpr quint16 kOverflowFlag = 0x8000;

QString notAccessText(const QString& path)
{
    return QStringLiteral("الملف المحدد ليس قاعدة بيانات Access أو أنه تالف: ") + path;
}

QString damagedText(const QString& table)
{
    return QStringLiteral("الجدول %1 في ملف البيانات القديم تالف").arg(table);
}

// The columns whose text libmdb makes for us. Decimal (NUMERIC) columns are left unbound: libmdb's
// conversion of them reads past a damaged row; their values are refused with a message instead.
bool isTextual(int type)
{
    return type == MDB_TEXT || type == MDB_MEMO || type == MDB_REPID;
}

QVariant dateFromDouble(double stored)
{
    // Days since 1899-12-30; the fraction is the time of day, counted forward also before that day.
    if (!std::isfinite(stored) || std::fabs(stored) > 3.0e6)
        return {};
    const double days = std::trunc(stored);
    qint64 msecs = std::llround(std::fabs(stored - days) * 86400000.0);
    if (msecs >= 86400000)
        msecs = 86399999;
    const QDate day = QDate(1899, 12, 30).addDays(qint64(days));
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(msecs)), Qt::UTC);
}

template <typename T>
T readLittle(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return qFromLittleEndian(value);
}

// Every page a table's usage map names lies inside the file. libmdb walks the data pages
// through this map and reads a missing map, or a page past the end, as if it were there.
bool usageMapInsideFile(const MdbTableDef* table, qint64 pageCount)
{
    const unsigned char* map = table->usage_map;
    const size_t size = table->map_sz;
    if (!map || size < 1)
        return false;
    if (map[0] == 0) {
        if (size < 5)
            return false;
        const quint32 start = readLittle<quint32>(map + 1);
        for (size_t byte = 5; byte < size; ++byte)
            for (int bit = 0; bit < 8; ++bit)
                if ((map[byte] & (1 << bit)) && qint64(start) + qint64(byte - 5) * 8 + bit >= pageCount)
                    return false;
        return true;
    }
    if (map[0] == 1) {
        for (size_t pos = 1; pos + 4 <= size; pos += 4) {
            const quint32 page = readLittle<quint32>(map + pos);
            if (page != 0 && qint64(page) >= pageCount)
                return false;
        }
        return true;
    }
    return false;
}

// The catalog (MSysObjects, on page 2) as libmdb is about to read it: its usage map must be
// sound, or libmdb's own catalog walk reads through a missing map.
bool catalogReadable(MdbHandle* mdb, qint64 pageCount)
{
    MdbCatalogEntry entry{};
    entry.mdb = mdb;
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    std::strcpy(entry.object_name, "MSysObjects");
    MdbTableDef* table = mdb_read_table(&entry);
    if (!table)
        return false;
    const bool sound = usageMapInsideFile(table, pageCount);
    mdb_free_tabledef(table);
    return sound;
}

class AccessFile;

class AccessTable final : public SourceTable
{
public:
    AccessTable(MdbHandle* mdb, MdbTableDef* table, qint64 pageCount)
        : m_mdb(mdb)
        , m_table(table)
    {
        m_name = QString::fromUtf8(table->name);
        const unsigned int count = table->num_cols;
        m_types.resize(count);
        m_buffers.resize(count);
        m_lengths.assign(count, 0);
        for (unsigned int i = 0; i < count; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            const QString name = QString::fromUtf8(column->name);
            m_columns.append(name);
            m_index.insert(name.toLower(), int(i));
            m_types[i] = column->col_type;
            if (isTextual(column->col_type)) {
                m_buffers[i].assign(kBindSize, '\0');
                mdb_bind_column(table, int(i) + 1, m_buffers[i].data(), &m_lengths[i]);
            }
        }
        checkPages(pageCount);
        mdb_rewind_table(table);
    }

    ~AccessTable() override { mdb_free_tabledef(m_table); }

    QString name() const override { return m_name; }
    QStringList columns() const override { return m_columns; }
    bool hasColumn(const QString& column) const override { return m_index.contains(column.toLower()); }
    qint64 rowCount() const override { return m_table->num_rows; }

    bool next() override
    {
        for (auto& length : m_lengths)
            length = 0;
        if (!mdb_fetch_row(m_table))
            return false;
        decodeCurrentRow();
        return true;
    }

    QVariant value(const QString& column) const override
    {
        const auto found = m_index.constFind(column.toLower());
        if (found == m_index.constEnd())
            throw SourceError(QStringLiteral("الحقل %1 غير موجود في الجدول %2").arg(column, m_name));
        return m_values.value(found.value());
    }

private:
    void checkPages(qint64 pageCount)
    {
        if (!usageMapInsideFile(m_table, pageCount))
            throw SourceError(damagedText(m_name));
    }

    // The row libmdb has just read: locate it on the current page (following an overflow
    // pointer) and take each column's null flag and fixed-size value from it.
    void decodeCurrentRow()
    {
        const int count = int(m_columns.size());
        m_values = QVariantList(count);
        const int pageSize = int(m_mdb->fmt->pg_size);
        const int rowCountOffset = m_mdb->fmt->row_count_offset;
        const int row = int(m_table->cur_row) - 1;
        const int rows = readLittle<quint16>(m_mdb->pg_buf + rowCountOffset);
        if (row < 0 || row >= rows)
            throw SourceError(damagedText(m_name));

        int start = 0;
        int length = 0;
        if (!locate(row, start, length))
            throw SourceError(damagedText(m_name));
        const quint16 word = readLittle<quint16>(m_mdb->pg_buf + rowCountOffset + 2 + 2 * row);
        bool swapped = false;
        if (word & kOverflowFlag) {
            if (length < 4)
                throw SourceError(damagedText(m_name));
            const quint32 pointer = readLittle<quint32>(m_mdb->pg_buf + start);
            if (mdb_read_alt_pg(m_mdb, pointer >> 8) != pageSize)
                throw SourceError(damagedText(m_name));
            mdb_swap_pgbuf(m_mdb);
            swapped = true;
            if (!locate(int(pointer & 0xFF), start, length)) {
                mdb_swap_pgbuf(m_mdb);
                throw SourceError(damagedText(m_name));
            }
        }
        std::vector<MdbField> fields(MDB_MAX_COLS);
        const int cracked = mdb_crack_row(m_table, start, size_t(length), fields.data());
        if (cracked > 0)
            for (int i = 0; i < count && i < MDB_MAX_COLS; ++i)
                m_values[i] = decode(i, fields[size_t(i)], start, start + length);
        if (swapped)
            mdb_swap_pgbuf(m_mdb);
        if (cracked <= 0)
            throw SourceError(damagedText(m_name));
    }

    bool locate(int row, int& start, int& length) const
    {
        const int pageSize = int(m_mdb->fmt->pg_size);
        const int rowCountOffset = m_mdb->fmt->row_count_offset;
        const int rows = readLittle<quint16>(m_mdb->pg_buf + rowCountOffset);
        if (row < 0 || row >= rows || rowCountOffset + 2 + 2 * rows > pageSize)
            return false;
        start = readLittle<quint16>(m_mdb->pg_buf + rowCountOffset + 2 + 2 * row) & kOffsetMask;
        const int end = row == 0 ? pageSize
                                 : readLittle<quint16>(m_mdb->pg_buf + rowCountOffset + 2 * row) & kOffsetMask;
        length = end - start;
        return start > 0 && length > 0 && end <= pageSize;
    }

    QVariant decode(int i, const MdbField& field, int rowStart, int rowEnd) const
    {
        const int type = m_types[size_t(i)];
        if (type == MDB_BOOL)
            return QVariant(!field.is_null); // a yes/no value lives in the null mask
        if (field.is_null)
            return {};
        if (isTextual(type)) {
            const int length = qBound(0, m_lengths[size_t(i)], int(kBindSize) - 1);
            const QString text = QString::fromUtf8(m_buffers[size_t(i)].data(), length);
            return text;
        }
        // Fixed-size values: they must lie inside the row.
        const auto* base = static_cast<const unsigned char*>(field.value);
        const auto* page = m_mdb->pg_buf;
        const int offset = base ? int(base - page) : -1;
        const auto fits = [&](int size) {
            return base && field.siz >= size && offset >= rowStart && offset + size <= rowEnd;
        };
        switch (type) {
        case MDB_BYTE:
            return fits(1) ? QVariant(qint64(base[0])) : QVariant();
        case MDB_INT:
            return fits(2) ? QVariant(qint64(readLittle<qint16>(base))) : QVariant();
        case MDB_LONGINT:
            return fits(4) ? QVariant(qint64(readLittle<qint32>(base))) : QVariant();
        case MDB_FLOAT: {
            if (!fits(4))
                return {};
            const quint32 bits = readLittle<quint32>(base);
            float f;
            std::memcpy(&f, &bits, 4);
            return double(f);
        }
        case MDB_DOUBLE:
        case MDB_DATETIME: {
            if (!fits(8))
                return {};
            const quint64 bits = readLittle<quint64>(base);
            double d;
            std::memcpy(&d, &bits, 8);
            if (type == MDB_DATETIME)
                return dateFromDouble(d);
            return d;
        }
        case MDB_MONEY:
            return fits(8) ? QVariant(double(readLittle<qint64>(base)) / 10000.0) : QVariant();
        case MDB_NUMERIC:
            throw SourceError(QStringLiteral("الحقل %1 في الجدول %2 من نوع عشري لا يقرؤه الاستيراد")
                                  .arg(m_columns.value(i), m_name));
        default:
            return {}; // binary and OLE values are not read by the import
        }
    }

    MdbHandle* m_mdb;
    MdbTableDef* m_table;
    QString m_name;
    QStringList m_columns;
    QHash<QString, int> m_index;
    std::vector<int> m_types;
    std::vector<std::vector<char>> m_buffers;
    std::vector<int> m_lengths;
    QVariantList m_values;
};

class AccessFile final : public LegacySource
{
public:
    explicit AccessFile(const QString& path)
        : m_path(path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw SourceError(QStringLiteral("لا يمكن فتح الملف: ") + path);
        const QByteArray head = file.read(32);
        const qint64 size = file.size();
        file.close();
        // Page 0 starts with a zero byte and names the engine.
        if (head.size() < 32 || head.at(0) != 0
            || (head.mid(4, 15) != "Standard Jet DB" && head.mid(4, 15) != "Standard ACE DB"))
            throw SourceError(notAccessText(path));
        const int pageSize = head.at(0x14) == 0 ? 2048 : 4096;
        if (size < 3 * pageSize)
            throw SourceError(notAccessText(path));
        m_pageCount = size / pageSize;

        m_mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        if (!m_mdb)
            throw SourceError(notAccessText(path));
        mdb_set_bind_size(m_mdb, kBindSize);
        if (!catalogReadable(m_mdb, m_pageCount) || !mdb_read_catalog(m_mdb, MDB_TABLE)) {
            mdb_close(m_mdb);
            m_mdb = nullptr;
            throw SourceError(notAccessText(path));
        }
        for (unsigned int i = 0; i < m_mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry)) {
                m_names.append(QString::fromUtf8(entry->object_name));
                m_entries.append(entry);
            }
        }
    }

    ~AccessFile() override
    {
        if (m_mdb)
            mdb_close(m_mdb);
    }

    QStringList tableNames() const override { return m_names; }

    std::unique_ptr<SourceTable> openTable(const QString& table) override
    {
        const qsizetype index = indexOf(table);
        if (index < 0)
            throw SourceError(QStringLiteral("الجدول %1 غير موجود في ملف البيانات القديم").arg(table));
        MdbCatalogEntry* entry = m_entries.at(index);
        if (qint64(entry->table_pg) >= m_pageCount)
            throw SourceError(damagedText(table));
        MdbTableDef* definition = mdb_read_table(entry);
        if (!definition)
            throw SourceError(damagedText(table));
        if (!mdb_read_columns(definition) || definition->num_cols > MDB_MAX_COLS) {
            mdb_free_tabledef(definition);
            throw SourceError(damagedText(table));
        }
        // The table takes ownership of the definition, also when its page check throws.
        try {
            return std::make_unique<AccessTable>(m_mdb, definition, m_pageCount);
        } catch (...) {
            mdb_free_tabledef(definition);
            throw;
        }
    }

private:
    qsizetype indexOf(const QString& table) const
    {
        for (qsizetype i = 0; i < m_names.size(); ++i)
            if (m_names.at(i).compare(table, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    QString m_path;
    MdbHandle* m_mdb = nullptr;
    qint64 m_pageCount = 0;
    QStringList m_names;
    QList<MdbCatalogEntry*> m_entries;
};

} // namespace

std::unique_ptr<LegacySource> openAccessFile(const QString& path)
{
    return std::make_unique<AccessFile>(path);
}
