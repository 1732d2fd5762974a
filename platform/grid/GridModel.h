#pragma once

#include <QIdentityProxyModel>
#include <QSet>
#include <QString>

#include <functional>

// How a row is marked in the grid: Edited while its changes are fresh, SaveFailed when the screen
// could not store it (the row is tinted and its indicator cell says so).
enum class GridRowState { Normal, Edited, SaveFailed };

// The model a DataGrid shows: the dataset's rows and fields as they are, plus what the grid adds on
// top of them: column captions, read-only columns, check-box columns, the indicator column's texts
// and row states. Every edit goes through setData() here, which turns a failure of the dataset
// (a post that the database refused) into editFailed() instead of an exception.
class GridModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    // Raw row state as seen by the screen (the row number is the shown row).
    using RowStateFunction = std::function<GridRowState(int row)>;
    // The state of a row, for tests and painting.
    static constexpr int RowStateRole = Qt::UserRole + 40;

    explicit GridModel(QObject* parent = nullptr);

    // The field name of a source column (header UserRole, else its caption); -1/empty when unknown.
    QString fieldOf(int column) const;
    int columnOf(const QString& field) const;

    void setCaption(const QString& field, const QString& caption);
    QString caption(const QString& field) const;
    void setReadOnly(const QString& field, bool readOnly);
    bool isReadOnly(const QString& field) const;
    // No cell of any column can be edited or ticked.
    void setAllReadOnly(bool readOnly) { m_allReadOnly = readOnly; }
    bool isAllReadOnly() const { return m_allReadOnly; }
    void setCheckBox(const QString& field, bool checkBox);
    bool isCheckBox(const QString& field) const;
    bool isCheckBoxColumn(int column) const;

    void setRowStateFunction(RowStateFunction function);
    GridRowState rowState(int row) const;
    // The current row (bold in the indicator) and whether it has been edited since it became current.
    void setCurrentRow(int row);
    int currentRow() const { return m_currentRow; }
    void setCurrentRowEdited(bool edited);
    // Repaints every row's state (after the screen's own marks changed).
    void refreshRowStates();

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // An edit was refused by the dataset; `message` is the error's text.
    void editFailed(const QString& message);

private:
    static QString key(const QString& field) { return field.toLower(); }
    static bool truthOf(const QVariant& value);

    QHash<QString, QString> m_captions;
    QSet<QString> m_readOnly;
    QSet<QString> m_checkBoxes;
    RowStateFunction m_rowState;
    int m_currentRow = -1;
    bool m_currentEdited = false;
    bool m_allReadOnly = false;
};
