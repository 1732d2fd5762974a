/*
 * Edits the clinic's details, its logo, one start-up preference and the list of clinics, and
 * prints or designs a report on the saved details. The details are written only by saveHeader,
 * while the clinics grid posts its rows as the user moves through it. FormCreate and FormShow load
 * the values, and markShown keeps a copy of what was shown. hasUnsavedEdits compares the boxes
 * with that copy, and closeEvent asks its question by the result. Paths and optional hooks come in
 * through m_env.
 */
#include "shell/Tfrminfo.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"
#include "platform/ini/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/report/ReportEngine.h"
#include "shell/ShellLog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// `column` is the key of the box in m_boxes and has to equal the name in ClinicHeader::columns(),
// because loading and saving find the box by it. The captions are UTF-8 text.
struct BoxCaption
{
    const char* column;
    const char* caption;
};

// The boxes in the order they stand on the screen.
const BoxCaption kBoxes[] = {
    {"SchoolName", "اسم العيادة"}, {"SchoolManager", "اسم الطبيب"}, {"Address", "العنوان"},
    {"City", "المدينة"},           {"Phone", "الهاتف"},             {"Mobile", "الجوال"},
    {"Email", "الايميل"},          {"Facebook", "صفحة الفيسبوك"},   {"RaidName", "اسم العملة ومفرداتها"},
};

const QString kShowDentCaption = QStringLiteral(" فتح شاشة المعالجة بدل ملف المريض");

// Returns true when the action ran to its end. `show` chooses between a message for the user and a
// line in the log; closeEvent and saveHeader use the result to decide whether to go on.
template <typename Action>
bool guarded(QWidget* parent, bool show, Action&& action)
{
    try {
        action();
        return true;
    } catch (const DbError& error) {
        if (show)
            Prompter::instance().error(parent, error.message());
        else
            qCInfo(lcShell) << "clinic information:" << error.what();
    } catch (const std::exception& error) {
        if (show)
            Prompter::instance().error(parent, QString::fromUtf8(error.what()));
        else
            qCInfo(lcShell) << "clinic information:" << error.what();
    }
    return false;
}

QString chooseLogoFile(QWidget* parent)
{
    // The filter is built from the formats this Qt installation can read: png and jpg give "*.png
    // *.jpg". A cancelled dialog returns an empty string.
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("شعار العيادة"), QString(),
                                        QStringLiteral("الصور (%1);;All files (*.*)").arg(patterns.join(QLatin1Char(' '))));
}

} // namespace

// The connection is kept by reference and has to outlive the screen.
Tfrminfo::Tfrminfo(DbConnection& connection, Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_connection(connection)
    , m_env(std::move(environment))
    , m_info(connection)
{
    setObjectName(QStringLiteral("frminfo"));
    setWindowTitle(QStringLiteral("معلومات العيادة"));
    setLayoutDirection(Qt::RightToLeft);
    // Closing also deletes the widget, so a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // With a default set here, cxButton1Click can call the hook without testing it.
    if (!m_env.chooseLogo)
        m_env.chooseLogo = &chooseLogoFile;

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top, 1);

    auto* headerBox = new QGroupBox(QStringLiteral("معلومات العيادة"), this);
    auto* grid = new QGridLayout(headerBox);
    buildBoxes(grid);
    top->addWidget(headerBox, 3);

    auto* clinicsColumn = new QVBoxLayout;
    buildClinics(clinicsColumn);
    top->addLayout(clinicsColumn, 2);

    auto* buttons = new QHBoxLayout;
    CmdSave = new QPushButton(QStringLiteral("حفظ"), this);
    CmdSave->setObjectName(QStringLiteral("CmdSave"));
    CmdPrint = new QPushButton(QStringLiteral("طباعة"), this);
    CmdPrint->setObjectName(QStringLiteral("CmdPrint"));
    CmdDesign = new QPushButton(QStringLiteral("تصميم"), this);
    CmdDesign->setObjectName(QStringLiteral("CmdDesign"));
    CmdClose = new QPushButton(QStringLiteral("إغلاق"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    for (QPushButton* b : {CmdSave, CmdPrint, CmdDesign})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(CmdClose);
    layout->addLayout(buttons);

    connect(CmdSave, &QPushButton::clicked, this, &Tfrminfo::CmdSaveClick);
    connect(CmdPrint, &QPushButton::clicked, this, &Tfrminfo::CmdPrintClick);
    connect(CmdDesign, &QPushButton::clicked, this, &Tfrminfo::CmdDesignClick);
    connect(CmdClose, &QPushButton::clicked, this, &Tfrminfo::CmdCloseClick);
    connect(cxButton1, &QPushButton::clicked, this, &Tfrminfo::cxButton1Click);

    // Comes last because it opens the clinics dataset and sets the tick box, both created by the
    // build methods above.
    FormCreate();
}

Tfrminfo::~Tfrminfo() = default;

void Tfrminfo::buildBoxes(QGridLayout* grid)
{
    int row = 0;
    for (const BoxCaption& b : kBoxes) {
        const QString column = QString::fromLatin1(b.column);
        auto* label = new QLabel(QString::fromUtf8(b.caption), this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edt") + column);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        m_boxes.insert(column, edit);
        ++row;
        // The example of the currency words takes a grid row of its own: RaidName is the ninth box
        // in row 8, the example goes to row 9 and the logo path to row 10.
        if (column == QStringLiteral("RaidName")) {
            auto* example = new QLabel(
                QStringLiteral("جنيه    -   حنيهين   -   جنيهات   -    قرش     -   قرشين    -   قروش"), this);
            example->setObjectName(QStringLiteral("lblRaidName"));
            grid->addWidget(example, row++, 1);
        }
    }

    auto* logoLabel = new QLabel(QStringLiteral("شعار العيادة"), this);
    auto* logoPath = new QLineEdit(this);
    logoPath->setObjectName(QStringLiteral("edtSchoolLogo"));
    logoLabel->setBuddy(logoPath);
    // Put into the same map as the other boxes, so loading, saving and the comparison on closing
    // include the logo path.
    m_boxes.insert(QStringLiteral("SchoolLogo"), logoPath);
    grid->addWidget(logoLabel, row, 0);
    grid->addWidget(logoPath, row++, 1);

    cxImage1 = new QLabel(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    // Also the size showLogo fits the picture into.
    cxImage1->setMinimumSize(160, 120);
    cxImage1->setAlignment(Qt::AlignCenter);
    cxImage1->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(cxImage1, row, 1);
    cxButton1 = new QPushButton(QStringLiteral("تحميل ملف الشعار"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    grid->addWidget(cxButton1, row++, 0, Qt::AlignTop);

    cxCheckBox1 = new QCheckBox(kShowDentCaption, this);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    grid->addWidget(cxCheckBox1, row++, 0, 1, 2);
    // `row` is now the first free row; giving it the stretch keeps the boxes together at the top.
    grid->setRowStretch(row, 1);
}

void Tfrminfo::buildClinics(QVBoxLayout* column)
{
    FDQueryClinics = new Dataset(&m_connection, QStringLiteral("FDQueryClinics"), this);
    FDQueryClinics->setSql(QStringLiteral("Select * From Clinic"));
    // Names the table and key column that edited rows are written back by.
    FDQueryClinics->setUpdateTable(QStringLiteral("Clinic"), QStringLiteral("ID"));

    cxGrid1DBTableView1 = new DataGrid(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setDataset(FDQueryClinics);
    GridColumn id;
    id.field = QStringLiteral("ID");
    id.caption = QStringLiteral("ID");
    id.readOnly = true;
    id.width = 50;
    GridColumn name;
    name.field = QStringLiteral("ClinicName");
    name.caption = QStringLiteral("اسم العيادة او رقمها");
    name.width = 170;
    GridColumn shown;
    shown.field = QStringLiteral("ISDefoalt");
    shown.caption = QStringLiteral("اظهار في جدول المواعيد");
    shown.checkBox = true;
    shown.width = 150;
    cxGrid1DBTableView1->setColumns({id, name, shown});
    // Wide enough for the three columns, so the last caption is not cut off.
    cxGrid1DBTableView1->setMinimumWidth(id.width + name.width + shown.width + 40);
    column->addWidget(cxGrid1DBTableView1, 1);
    connect(cxGrid1DBTableView1, &DataGrid::cellLeft, this, [this](int row, const QString&) {
        // Only a move to another column of the same row: a move to another row posts by itself.
        QMetaObject::invokeMethod(this, [this, row] {
            // The queued call runs after the move has ended, so currentRow() is the new row. From
            // row 2 to row 3 the numbers differ and nothing is done; from one cell of row 2 to
            // another they match and the row is posted.
            if (FDQueryClinics->currentRow() == row)
                cxGrid1DBTableView1FocusedItemChanged();
        }, Qt::QueuedConnection);
    });

    cxNavigator1 = new GridNavigator(this);
    cxNavigator1->setObjectName(QStringLiteral("cxNavigator1"));
    cxNavigator1->setGrid(cxGrid1DBTableView1);
    cxNavigator1->setButtons(GridNavigator::Insert | GridNavigator::Delete | GridNavigator::Post
                             | GridNavigator::Cancel);
    cxNavigator1->setDeleteQuestion(QStringLiteral("هل تريد حذف هذه العيادة؟"), QStringLiteral("معلومات العيادة"));
    column->addWidget(cxNavigator1);
}

// Printing and designing both take the path from here, so a changed design is the one printed
// next. It is the template's name inside the Rep folder of the data folder.
QString Tfrminfo::templatePath() const
{
    return QDir(QDir(m_env.dataFolder).filePath(QStringLiteral("Rep"))).filePath(templateName());
}

void Tfrminfo::FormCreate()
{
    // Two separate guards: if the clinics cannot be opened, the preference is still read.
    guarded(this, false, [this] { FDQueryClinics->open(); });
    guarded(this, false, [this] {
        const int showDent = ClinicInformation::readShowDent(IniFile(m_env.mainIniPath));
        if (m_env.setShowDent)
            m_env.setShowDent(showDent);
        // Only the value 1 ticks the box.
        cxCheckBox1->setChecked(showDent == 1);
    });
    // Set outside the guard, so after a failed read the box as it stands counts as unchanged.
    m_shownShowDent = cxCheckBox1->isChecked();
}

void Tfrminfo::markShown()
{
    m_shownHeader = headerFromBoxes();
    m_shownShowDent = cxCheckBox1->isChecked();
}

// Compares contents instead of tracking key presses, so a text that was changed and typed back
// does not count as an edit.
bool Tfrminfo::hasUnsavedEdits() const
{
    return headerFromBoxes() != m_shownHeader || cxCheckBox1->isChecked() != m_shownShowDent;
}

void Tfrminfo::closeEvent(QCloseEvent* event)
{
    // The clinics grid writes its rows as they are posted: a cell being typed in, and a row added,
    // are posted now.
    if (cxGrid1DBTableView1->isEditing())
        cxGrid1DBTableView1->commitEditor();
    // The clinic row is dealt with before the header. If it cannot be posted, the user may stay
    // and correct it or close without it.
    if (!guarded(this, true, [this] { FDQueryClinics->post(); })) {
        if (Prompter::instance().question(this, QStringLiteral("لم يُحفظ سطر العيادة المعدل. هل تريد الإغلاق دون حفظه؟"),
                                          windowTitle())
            != Prompter::Answer::Yes) {
            event->ignore();
            return;
        }
        // Drops the row that could not be posted.
        FDQueryClinics->cancel();
    }
    if (hasUnsavedEdits()) {
        const QString question = QStringLiteral("لم تُحفظ التعديلات على بيانات العيادة. هل تريد حفظها قبل الإغلاق؟")
            + QLatin1Char('\n') + QStringLiteral("نعم: تُحفظ وتُغلق النافذة. لا: تُغلق دون حفظ. إلغاء: تبقى النافذة مفتوحة.");
        switch (Prompter::instance().question(this, question, windowTitle(), true)) {
        case Prompter::Answer::Cancel:
            event->ignore();
            return;
        case Prompter::Answer::Yes:
            // A failed save keeps the window open, because closing would delete it together with
            // the typed text.
            if (!saveHeader()) {
                event->ignore(); // the reason has been shown; what was typed stays
                return;
            }
            break;
        case Prompter::Answer::No:
            break;
        }
    }
    QWidget::closeEvent(event);
}

void Tfrminfo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing loads the header; loading again when the window comes back would
    // overwrite unsaved text.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrminfo::FormShow()
{
    guarded(this, false, [this] {
        const ClinicHeader header = m_info.load();
        // Each column pairs a name with a pointer to the header member, so one loop fills the
        // boxes. A column without a box is skipped.
        for (const ClinicHeader::Column& column : ClinicHeader::columns())
            if (QLineEdit* edit = m_boxes.value(column.name))
                edit->setText(header.*column.member);
        // A logo that cannot be read is no reason for a message here, since the user has not just
        // chosen it.
        showLogo(header.SchoolLogo, false);
    });
    // Runs after a failed load too: the boxes as they stand become the starting point, and closing
    // asks only about what is typed later.
    markShown();
}

// The reverse of the loop in FormShow. A member without a box keeps the value of a new
// ClinicHeader.
ClinicHeader Tfrminfo::headerFromBoxes() const
{
    ClinicHeader header;
    for (const ClinicHeader::Column& column : ClinicHeader::columns())
        if (QLineEdit* edit = m_boxes.value(column.name))
            header.*column.member = edit->text();
    return header;
}

void Tfrminfo::CmdSaveClick()
{
    saveHeader();
}

// Saves in a fixed order: the database first, then the running program's preference, then the
// settings file. The result is true only when both the database and the file were written.
bool Tfrminfo::saveHeader()
{
    const bool saved = guarded(this, true, [this] { m_info.save(headerFromBoxes()); });
    if (!saved)
        return false; // the settings file stays as it was
    const bool on = cxCheckBox1->isChecked();
    // The running program gets the new preference before the file is written, so it takes effect
    // even if the file cannot be.
    if (m_env.setShowDent)
        m_env.setShowDent(on ? 1 : 0);
    IniFile ini(m_env.mainIniPath);
    const bool written = ClinicInformation::writeShowDent(ini, on);
    if (!written)
        Prompter::instance().error(this, ini.lastError());
    markShown();
    // Turns the remembered state round so that the edit still counts as unsaved. If the box is
    // ticked and the write fails, the shown state becomes false, the two differ, and closing asks
    // again.
    if (!written)
        m_shownShowDent = !on; // the preference is not stored yet
    // The hook's own failure is shown but does not change the result, since the header is already
    // stored.
    if (m_env.headerSaved)
        guarded(this, true, [this] { m_env.headerSaved(); });
    return written;
}

void Tfrminfo::showLogo(const QString& path, bool reportFailure)
{
    // Cleared first, so an empty path or an unreadable file leaves no earlier logo on the screen.
    cxImage1->clear();
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (reportFailure)
            Prompter::instance().error(this, reader.errorString());
        return;
    }
    // Fits the picture into 160 x 120 without distortion: an image of 800 x 400 becomes 160 x 80.
    cxImage1->setPixmap(QPixmap::fromImage(image).scaled(cxImage1->minimumSize(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
}

void Tfrminfo::cxButton1Click()
{
    const QString chosen = m_env.chooseLogo(this);
    if (chosen.isEmpty())
        return;
    // The logo is copied into the data folder's archive, and the box gets the copy's path instead
    // of the chosen file's. The path reaches the database only with the next save.
    const LogoArchive::Copy copy = LogoArchive(m_env.dataFolder).archive(chosen);
    m_boxes.value(QStringLiteral("SchoolLogo"))->setText(QDir::toNativeSeparators(copy.path));
    if (!copy.ok()) {
        // The old picture must not stand beside the new path.
        cxImage1->clear();
        Prompter::instance().error(this, copy.error);
        return;
    }
    showLogo(copy.path, true);
}

void Tfrminfo::cxGrid1DBTableView1FocusedItemChanged()
{
    DataGrid* grid = cxGrid1DBTableView1;
    // Remembered before the re-read, which may move the focus, so it can be put back afterwards.
    const QString field = grid->currentField();
    guarded(this, true, [this, grid] {
        FDQueryClinics->post();
        // A cell already being typed in is left open; the list is re-read at the next move.
        if (!grid->isEditing())
            FDQueryClinics->refresh();
    });
    // The re-read keeps the row; the focus stays in the cell the user moved to, so what is typed
    // next goes into it.
    if (!field.isEmpty() && !grid->isEditing())
        grid->focusField(field);
}

void Tfrminfo::runReport(bool design)
{
    // The template sees the saved header row.
    Dataset header(&m_connection, QStringLiteral("frxDBDatasetClinic"));
    header.setSql(QStringLiteral("Select * From TableSchool Order By ID"));
    header.open();
    // Declared after `header`, so it is destroyed first and the registered dataset outlives it.
    ReportEngine report;
    report.registerDataset(QStringLiteral("frxDBDatasetClinic"), &header, 0);
    report.loadFromFile(templatePath(), this);
    if (design)
        report.design(this, templatePath());
    else
        report.showPreview(this);
}

void Tfrminfo::CmdDesignClick()
{
    guarded(this, false, [this] {
        // A hook, when given, replaces the built-in designer and gets the same template path. An
        // error from either goes to the log.
        if (m_env.designTemplate)
            m_env.designTemplate(this, templatePath());
        else
            runReport(true);
    });
}

void Tfrminfo::CmdPrintClick()
{
    guarded(this, false, [this] {
        if (m_env.printTemplate)
            m_env.printTemplate(this, templatePath());
        else
            runReport(false);
    });
}

void Tfrminfo::CmdCloseClick()
{
    // Goes through closeEvent, so unsaved edits are asked about here as well.
    close();
}
