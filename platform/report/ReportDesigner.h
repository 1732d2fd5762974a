#pragma once

#include "platform/report/TemplateEditor.h"

#include <QDialog>
#include <QGraphicsRectItem>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsScene;
class QGraphicsView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ReportDesigner;
class ReportEngine;

// An object of the template on the design page: dragged to move, dragged by its bottom-right
// corner to resize; the new geometry goes to the template when the mouse is released.
class DesignObjectItem : public QGraphicsRectItem
{
public:
    DesignObjectItem(ReportDesigner* designer, int band, int object, const ReportObject& data,
                     bool editable);
    int band() const { return m_band; }
    int object() const { return m_object; }
    // The object's rectangle in mm, relative to its band, as the item now stands.
    QRectF objectRect() const;

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    ReportDesigner* m_designer;
    int m_band;
    int m_object;
    ReportObject m_data;
    bool m_resizing = false;
};

// A band on the design page; a click on it selects the band.
class DesignBandItem : public QGraphicsRectItem
{
public:
    DesignBandItem(ReportDesigner* designer, int band, const ReportBand& data, qreal width);
    int band() const { return m_band; }

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    ReportDesigner* m_designer;
    int m_band;
    QString m_caption;
};

// The template designer: the page with its bands and objects, a panel for the selected band and
// object, and commands to add, delete, preview and save. It edits the engine's template in place
// and saves it to `path`.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    // Design-page pixels per millimetre (96 dpi, so fonts show at their size).
    static constexpr qreal kScale = 96 / 25.4;

    ReportDesigner(ReportEngine* engine, QString path, QWidget* parent = nullptr);

    TemplateEditor& editor() { return m_editor; }
    bool savedOnce() const { return m_saved; }
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }

    void selectBand(int band);
    void selectObject(int band, int object);
    // Geometry from a design item, in mm relative to its band.
    void objectGeometryChanged(int band, int object, const QRectF& rect);

public slots:
    bool save();
    // Saves under another name, which later saves then use.
    bool saveAs(const QString& path);
    void saveAsWithDialog();
    void preview();
    void addBand(BandType type);
    void deleteBand();
    void moveBandUp();
    void moveBandDown();
    void addText();
    void addLine();
    void addPicture();
    void deleteObject();
    void chooseFont();
    void choosePicture();

    // Closing asks whether to save unsaved changes (Cancel stays in the designer).
    void reject() override;

private:
    void buildUi();
    void rebuildScene();
    void refreshPanel();
    void applyBandFields();
    void applyObjectFields();
    void applyPageFields();
    void addObject(ObjectKind kind);

    ReportEngine* m_engine;
    QString m_path;
    TemplateEditor m_editor;
    bool m_saved = false;
    bool m_refreshing = false;
    int m_band = -1;
    int m_object = -1;

    QGraphicsScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;

    QDoubleSpinBox* m_paperWidth = nullptr;
    QDoubleSpinBox* m_paperHeight = nullptr;
    QCheckBox* m_landscape = nullptr;
    QDoubleSpinBox* m_margins[4] = {};  // left, top, right, bottom

    QGroupBox* m_bandBox = nullptr;
    QLabel* m_bandType = nullptr;
    QLineEdit* m_bandName = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QComboBox* m_bandDataset = nullptr;
    QLineEdit* m_masterField = nullptr;
    QLineEdit* m_detailField = nullptr;
    QLineEdit* m_condition = nullptr;
    QCheckBox* m_newPage = nullptr;
    QCheckBox* m_reprint = nullptr;

    QGroupBox* m_objectBox = nullptr;
    QLineEdit* m_objectName = nullptr;
    QPlainTextEdit* m_objectText = nullptr;
    QDoubleSpinBox* m_x = nullptr;
    QDoubleSpinBox* m_y = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QPushButton* m_fontButton = nullptr;
    QComboBox* m_alignment = nullptr;
    QCheckBox* m_rightToLeft = nullptr;
    QCheckBox* m_wordWrap = nullptr;
    QCheckBox* m_stretch = nullptr;
    QCheckBox* m_frame = nullptr;
};
