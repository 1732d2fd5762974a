/*
 * Converts report templates to and from XML and loads and saves them as files. Reading goes from
 * the root to the page and bands and then to each band's objects; a band that names an include
 * file is filled by a nested reader working in the same folder. The first problem found is kept in
 * an error string that stops the element loops, and the line number is added on the way out. The
 * caller's template is replaced only when the whole document has been read. The writer leaves out
 * some attributes that hold default values, so its conditions and the reader's fallbacks must
 * change together.
 */
#include "platform/report/TemplateXml.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The root name tells a whole template from a single band file. An include may have either root; a
// template being opened must have the first. Files already saved depend on both names.
const QString kRoot = QStringLiteral("CuspwellReport");
const QString kIncludeRoot = QStringLiteral("CuspwellBand");

// An empty path stands for data that came without a file, which the message then calls just the
// template. The size is shown with one decimal (5767168 bytes as 5.5), the limit in whole
// megabytes.
QString tooLargeText(const QString& path, qint64 size)
{
    const QString what = path.isEmpty() ? QStringLiteral("القالب") : QStringLiteral("الملف ") + QDir::toNativeSeparators(path);
    return QStringLiteral("%1 أكبر من أن يكون قالب تقرير (%2 ميغابايت، والحد %3 ميغابايت)")
        .arg(what)
        .arg(double(size) / (1024 * 1024), 0, 'f', 1)
        .arg(TemplateXml::kMaxFileBytes / (1024 * 1024));
}

// Whether `path` (links followed) lies inside `folder` (links followed).
bool liesInside(const QString& path, const QString& folder)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so a missing file or a link
    // that leads nowhere counts as outside.
    if (real.isEmpty() || root.isEmpty())
        return false;
    // The closing slash keeps "/data/reports2/a.xml" from passing as inside "/data/reports". A
    // root folder already ends with one and gets no second.
    return real.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

// Reads attributes of one element, remembering the first that does not parse.
class Attributes
{
public:
    // `error` is the reader's own error string and must outlive this object. The getters return a
    // fallback on a bad value, so callers read on and the element loops notice the error later.
    Attributes(const QXmlStreamAttributes& attributes, QString* error)
        : m_attributes(attributes), m_error(error)
    {
    }

    bool has(const QString& key) const { return m_attributes.hasAttribute(key); }
    QString text(const QString& key, const QString& fallback = {}) const
    {
        // The fallback is for an absent attribute; one that is present but empty gives an empty
        // text.
        return has(key) ? m_attributes.value(key).toString() : fallback;
    }
    qreal number(const QString& key, qreal fallback) const
    {
        if (!has(key))
            return fallback;
        bool ok = false;
        const qreal value = m_attributes.value(key).toDouble(&ok);
        if (!ok)
            fail(key);
        return ok ? value : fallback;
    }
    bool flag(const QString& key, bool fallback) const
    {
        if (!has(key))
            return fallback;
        // Upper and lower case are alike here, but other words such as "yes", and an empty value,
        // are errors.
        const QString value = m_attributes.value(key).toString().toLower();
        if (value == QLatin1String("true") || value == QLatin1String("1"))
            return true;
        if (value == QLatin1String("false") || value == QLatin1String("0"))
            return false;
        fail(key);
        return fallback;
    }
    // Three results must be kept apart: an absent attribute gives the fallback, an empty one or
    // "none" gives an invalid QColor that stands for no colour, and an unreadable one is an error.
    QColor color(const QString& key, const QColor& fallback) const
    {
        if (!has(key))
            return fallback;
        const QString value = text(key);
        if (value.isEmpty() || value == QLatin1String("none"))
            return QColor();
        const QColor parsed = QColor::fromString(value);
        if (!parsed.isValid())
            fail(key);
        return parsed.isValid() ? parsed : fallback;
    }

private:
    void fail(const QString& key) const
    {
        // Later failures do not replace the first, which is the one nearest to the cause.
        if (m_error->isEmpty())
            *m_error = QStringLiteral("bad value of \"%1\": \"%2\"")
                           .arg(key, m_attributes.value(key).toString());
    }

    const QXmlStreamAttributes m_attributes;
    QString* m_error;
};

// A missing or unknown name means right, without an error. Unlike flag(), the match is
// case-sensitive.
Qt::Alignment horizontalFromName(const QString& name)
{
    if (name == QLatin1String("left"))
        return Qt::AlignLeft;
    if (name == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (name == QLatin1String("justify"))
        return Qt::AlignJustify;
    return Qt::AlignRight;
}

// "center" has no test of its own: like a missing or unknown name, it falls through to the last
// line.
Qt::Alignment verticalFromName(const QString& name)
{
    if (name == QLatin1String("top"))
        return Qt::AlignTop;
    if (name == QLatin1String("bottom"))
        return Qt::AlignBottom;
    return Qt::AlignVCenter;
}

// Inverse of horizontalFromName(); an alignment without any of the tested flags is written as
// "right", which is also the reader's default.
QString horizontalName(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignJustify)
        return QStringLiteral("justify");
    if (alignment & Qt::AlignLeft)
        return QStringLiteral("left");
    return QStringLiteral("right");
}

QString verticalName(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignTop)
        return QStringLiteral("top");
    if (alignment & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("center");
}

// Reads one document, once. The element methods return nothing and report through m_error; each
// must leave the stream at the end tag of its element unless it has set an error, or the loop
// above it would take the element's children for its own.
class Reader
{
public:
    Reader(const QByteArray& data, QString baseDir) : m_xml(data), m_baseDir(std::move(baseDir)) {}

    bool readReport(ReportTemplate* out, QString* error, bool atRoot = false)
    {
        // `atRoot` says that the root's start tag has already been consumed, as readIncluded()
        // does to look at its name. Reading again would step into the first child.
        if (!atRoot && !m_xml.readNextStartElement()) {
            *error = m_xml.hasError() ? m_xml.errorString() : QStringLiteral("the file is empty");
            return failAt(error);
        }
        if (m_xml.name() != kRoot) {
            *error = QStringLiteral("not a report template (root element \"%1\")")
                         .arg(m_xml.name().toString());
            return failAt(error);
        }
        // The loop also ends when the XML itself is broken, because readNextStartElement() then
        // returns false; finish() tells that from a normal end.
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("Page"))
                readPage(&out->page);
            else if (m_xml.name() == QLatin1String("Band"))
                readBand(out);
            else
                m_xml.skipCurrentElement();
        }
        return finish(error);
    }

    // The root of an included file: a band file, or a whole template whose band of the same type
    // (else its first band) is taken.
    bool readIncluded(ReportBand* band, bool takeHeight, QString* error)
    {
        if (!m_xml.readNextStartElement()) {
            *error = m_xml.hasError() ? m_xml.errorString() : QStringLiteral("the file is empty");
            return failAt(error);
        }
        if (m_xml.name() == kRoot) {
            ReportTemplate report;
            // readReport() has already put the line number in front of its message, so the failure
            // is passed on without failAt().
            if (!readReport(&report, error, true))
                return false;
            // A template without bands is not an error; the including band just stays without
            // objects.
            if (report.bands.isEmpty())
                return true;
            // Only the height and the objects are taken from the chosen band. Its dataset, fields
            // and condition are ignored in favour of those of the including band.
            const ReportBand* source = &report.bands.first();
            for (const ReportBand& candidate : report.bands) {
                if (candidate.type == band->type) {
                    source = &candidate;
                    break;
                }
            }
            // The included height counts only when the including band gives none of its own.
            if (takeHeight)
                band->height = source->height;
            band->objects = source->objects;
            return true;
        }
        if (m_xml.name() != kIncludeRoot) {
            *error = QStringLiteral("not a band file (root element \"%1\")").arg(m_xml.name().toString());
            return failAt(error);
        }
        // The root's attributes have to be taken before readObjects() moves the stream on to the
        // children.
        const Attributes attributes(m_xml.attributes(), &m_error);
        if (takeHeight)
            band->height = attributes.number(QStringLiteral("height"), band->height);
        readObjects(band);
        return finish(error);
    }

    // How deep includes may nest; deeper ones (a file including itself) are refused.
    int m_depth = 0;

private:
    bool finish(QString* error)
    {
        // A problem found in the content goes before the parser's own error. A file cut off in the
        // middle ends the loops quietly and is caught here.
        if (m_error.isEmpty() && m_xml.hasError())
            m_error = m_xml.errorString();
        if (m_error.isEmpty())
            return true;
        *error = m_error;
        return failAt(error);
    }

    bool failAt(QString* error)
    {
        *error = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(*error);
        return false;
    }

    void readPage(PageSetup* page)
    {
        const Attributes a(m_xml.attributes(), &m_error);
        page->paperWidth = a.number(QStringLiteral("paperWidth"), page->paperWidth);
        page->paperHeight = a.number(QStringLiteral("paperHeight"), page->paperHeight);
        // Anything but "landscape", a missing attribute included, means portrait.
        page->landscape = a.text(QStringLiteral("orientation")) == QLatin1String("landscape");
        page->leftMargin = a.number(QStringLiteral("left"), page->leftMargin);
        page->topMargin = a.number(QStringLiteral("top"), page->topMargin);
        page->rightMargin = a.number(QStringLiteral("right"), page->rightMargin);
        page->bottomMargin = a.number(QStringLiteral("bottom"), page->bottomMargin);
        // Tested after all page values are in, since paper and margins count together, and only
        // without an earlier error so as not to overwrite it. Margins that use up the whole width
        // or height are refused.
        if (m_error.isEmpty() && (page->printableWidth() <= 0 || page->printableHeight() <= 0))
            m_error = QStringLiteral("the page has no room inside its margins");
        m_xml.skipCurrentElement();
    }

    void readBand(ReportTemplate* report)
    {
        ReportBand band;
        const Attributes a(m_xml.attributes(), &m_error);
        // Returning here leaves the element half read, which does no harm because the error ends
        // the loop in readReport().
        if (!bandTypeFromName(a.text(QStringLiteral("type")), &band.type)) {
            m_error = QStringLiteral("unknown band type \"%1\"").arg(a.text(QStringLiteral("type")));
            return;
        }
        band.name = a.text(QStringLiteral("name"));
        // The name is made before the band is appended, so it is chosen against the bands read so
        // far.
        if (band.name.isEmpty())
            band.name = report->uniqueName(bandTypeName(band.type));
        band.height = a.number(QStringLiteral("height"), band.height);
        band.dataset = a.text(QStringLiteral("dataset"));
        band.masterField = a.text(QStringLiteral("masterField"));
        band.detailField = a.text(QStringLiteral("detailField"));
        band.condition = a.text(QStringLiteral("condition"));
        band.startNewPage = a.flag(QStringLiteral("startNewPage"), false);
        band.reprintOnNewPage = a.flag(QStringLiteral("reprintOnNewPage"), false);
        band.includeFile = a.text(QStringLiteral("include"));
        // A band with an include gets its objects from that file; any written inside the element
        // are skipped.
        if (!band.includeFile.isEmpty()) {
            readInclude(&band, !a.has(QStringLiteral("height")));
            m_xml.skipCurrentElement();
        } else {
            readObjects(&band);
        }
        // Checked after the include, because the height may have come from the included file.
        if (band.height < 0 && m_error.isEmpty())
            m_error = QStringLiteral("band \"%1\" has a negative height").arg(band.name);
        // Appended even after an error; the template being filled is a local one that is then
        // thrown away.
        report->bands.append(band);
    }

    void readInclude(ReportBand* band, bool takeHeight)
    {
        // Only files beside the template: a template must not read files from elsewhere.
        const QString name = QDir::fromNativeSeparators(band->includeFile);
        // Just a plain file name is accepted: "parts/head.xml" and "../head.xml" fail on the
        // slash, while a bare ".." has none and needs its own test.
        if (QDir::isAbsolutePath(name) || name.contains(u'/') || name == QLatin1String("..")) {
            m_error = QStringLiteral("band \"%1\" includes \"%2\", which is not in the template's folder")
                          .arg(band->name, band->includeFile);
            return;
        }
        const QString path = QDir(m_baseDir).filePath(name);
        QFile file(path);
        // A missing include is not an error: the band keeps its own attributes and has no objects.
        // exists() follows links, so a link to nowhere looks missing too; it is let through here
        // to be refused by liesInside().
        if (!file.exists() && !QFileInfo(path).isSymLink())
            return;
        // A link beside the template may point anywhere: what is read must lie in the folder.
        if (!liesInside(path, m_baseDir)) {
            m_error = QStringLiteral("band \"%1\" includes \"%2\", which is not in the template's folder")
                          .arg(band->name, band->includeFile);
            return;
        }
        // The size is tested before the file is read, so an oversized one is not loaded into
        // memory.
        if (file.size() > TemplateXml::kMaxFileBytes) {
            m_error = tooLargeText(path, file.size());
            return;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
            return;
        }
        // The outermost reader has depth 0 and may start nested ones down to depth 4, which may
        // include nothing further. Without the limit a template that includes itself would recurse
        // without end. Deeper levels arise when the included file is a whole template, whose bands
        // are all read, even those not taken.
        if (m_depth >= 4) {
            m_error = QStringLiteral("%1: included too deeply (does it include itself?)")
                          .arg(QDir::toNativeSeparators(path));
            return;
        }
        // The nested reader gets the same folder, so includes at any depth are looked up beside
        // the outermost template.
        Reader included(file.readAll(), m_baseDir);
        included.m_depth = m_depth + 1;
        QString error;
        // The nested reader has its own error string; copying it into m_error makes the outer
        // loops stop as well.
        if (!included.readIncluded(band, takeHeight, &error))
            m_error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), error);
    }

    void readObjects(ReportBand* band)
    {
        // The kind must be set before readObject(), which chooses the attributes to read by it.
        // Unknown elements are skipped with their children and add no object.
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            ReportObject object;
            if (m_xml.name() == QLatin1String("Text"))
                object.kind = ObjectKind::Text;
            else if (m_xml.name() == QLatin1String("Line"))
                object.kind = ObjectKind::Line;
            else if (m_xml.name() == QLatin1String("Picture"))
                object.kind = ObjectKind::Picture;
            else {
                m_xml.skipCurrentElement();
                continue;
            }
            readObject(&object);
            band->objects.append(object);
        }
    }

    void readObject(ReportObject* object)
    {
        const Attributes a(m_xml.attributes(), &m_error);
        object->name = a.text(QStringLiteral("name"));
        // Missing coordinates and sizes count as 0, and negative ones are not refused here.
        object->rect = QRectF(a.number(QStringLiteral("x"), 0), a.number(QStringLiteral("y"), 0),
                              a.number(QStringLiteral("width"), 0),
                              a.number(QStringLiteral("height"), 0));
        switch (object->kind) {
        case ObjectKind::Text: {
            QFont font = ReportObject::defaultFont();
            if (a.has(QStringLiteral("font")))
                font.setFamily(a.text(QStringLiteral("font")));
            const qreal size = a.number(QStringLiteral("size"), font.pointSizeF());
            // setPointSizeF() needs a positive size. This catches a zero or negative attribute and
            // also a default font set in pixels, whose pointSizeF() is -1.
            font.setPointSizeF(size > 0 ? size : 10);
            font.setBold(a.flag(QStringLiteral("bold"), false));
            font.setItalic(a.flag(QStringLiteral("italic"), false));
            font.setUnderline(a.flag(QStringLiteral("underline"), false));
            object->font = font;
            object->textColor = a.color(QStringLiteral("color"), Qt::black);
            object->fillColor = a.color(QStringLiteral("fill"), QColor());
            object->alignment = horizontalFromName(a.text(QStringLiteral("halign")))
                                | verticalFromName(a.text(QStringLiteral("valign")));
            // These three default to true, unlike bold, italic and underline. The writer leaves
            // out `stretch` when it is true, so that default cannot change alone.
            object->rightToLeft = a.flag(QStringLiteral("rtl"), true);
            object->wordWrap = a.flag(QStringLiteral("wrap"), true);
            object->stretch = a.flag(QStringLiteral("stretch"), true);
            const QStringList sides = a.text(QStringLiteral("frame")).split(u',', Qt::SkipEmptyParts);
            // Sides add up through |=, so "left, Top" sets two and "all" sets four. Spaces and
            // case do not matter, and unknown names are ignored.
            for (const QString& side : sides) {
                const QString s = side.trimmed().toLower();
                object->frame.left |= s == QLatin1String("left") || s == QLatin1String("all");
                object->frame.top |= s == QLatin1String("top") || s == QLatin1String("all");
                object->frame.right |= s == QLatin1String("right") || s == QLatin1String("all");
                object->frame.bottom |= s == QLatin1String("bottom") || s == QLatin1String("all");
            }
            object->frame.width = a.number(QStringLiteral("frameWidth"), object->frame.width);
            object->frame.color = a.color(QStringLiteral("frameColor"), Qt::black);
            // Reads up to the end tag, so it comes after the attributes. Text inside child
            // elements is left out instead of raising an error.
            object->text = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
            break;
        }
        case ObjectKind::Line:
            object->lineWidth = a.number(QStringLiteral("lineWidth"), object->lineWidth);
            object->lineColor = a.color(QStringLiteral("color"), Qt::black);
            // A line has no content, but its end tag must still be consumed.
            m_xml.skipCurrentElement();
            break;
        case ObjectKind::Picture: {
            object->keepAspect = a.flag(QStringLiteral("keepAspect"), true);
            object->center = a.flag(QStringLiteral("center"), true);
            const QByteArray data = QByteArray::fromBase64(
                m_xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toLatin1());
            // Empty content means a picture without an image and is fine; content that does not
            // decode to an image is an error, unless an earlier one is already noted.
            if (!data.isEmpty() && !object->image.loadFromData(data) && m_error.isEmpty())
                m_error = QStringLiteral("picture \"%1\" holds no readable image").arg(object->name);
            break;
        }
        }
    }

    QXmlStreamReader m_xml;
    QString m_baseDir;
    // Empty as long as nothing has failed. Attributes objects write to it through a pointer, and
    // the element loops test it before each step.
    QString m_error;
};

QString number(qreal value)
{
    return QString::number(value, 'g', 10);
}

// The stream writer takes attributes only until the first characters of an element, so those
// shared by all kinds come first, then the kind's own, and the text or image data last.
void writeObject(QXmlStreamWriter& xml, const ReportObject& object)
{
    switch (object.kind) {
    case ObjectKind::Text: xml.writeStartElement(QStringLiteral("Text")); break;
    case ObjectKind::Line: xml.writeStartElement(QStringLiteral("Line")); break;
    case ObjectKind::Picture: xml.writeStartElement(QStringLiteral("Picture")); break;
    }
    xml.writeAttribute(QStringLiteral("name"), object.name);
    xml.writeAttribute(QStringLiteral("x"), number(object.rect.x()));
    xml.writeAttribute(QStringLiteral("y"), number(object.rect.y()));
    xml.writeAttribute(QStringLiteral("width"), number(object.rect.width()));
    xml.writeAttribute(QStringLiteral("height"), number(object.rect.height()));
    switch (object.kind) {
    case ObjectKind::Text: {
        xml.writeAttribute(QStringLiteral("font"), object.font.family());
        xml.writeAttribute(QStringLiteral("size"), number(object.font.pointSizeF()));
        // Styles that are off are left out, since the reader takes a missing flag as false.
        if (object.font.bold())
            xml.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
        if (object.font.italic())
            xml.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
        if (object.font.underline())
            xml.writeAttribute(QStringLiteral("underline"), QStringLiteral("true"));
        // Black is the reader's fallback and need not be written. For the fill below, the fallback
        // is an invalid colour, so a missing attribute means no fill.
        if (object.textColor != QColor(Qt::black))
            xml.writeAttribute(QStringLiteral("color"), object.textColor.name());
        if (object.fillColor.isValid())
            xml.writeAttribute(QStringLiteral("fill"), object.fillColor.name());
        xml.writeAttribute(QStringLiteral("halign"), horizontalName(object.alignment));
        xml.writeAttribute(QStringLiteral("valign"), verticalName(object.alignment));
        xml.writeAttribute(QStringLiteral("rtl"), object.rightToLeft ? QStringLiteral("true")
                                                                     : QStringLiteral("false"));
        xml.writeAttribute(QStringLiteral("wrap"), object.wordWrap ? QStringLiteral("true")
                                                                   : QStringLiteral("false"));
        if (!object.stretch)
            xml.writeAttribute(QStringLiteral("stretch"), QStringLiteral("false"));
        // Width and colour go out only together with at least one side; for an object without a
        // frame the reader uses its defaults.
        if (object.frame.any()) {
            QStringList sides;
            if (object.frame.left)
                sides << QStringLiteral("left");
            if (object.frame.top)
                sides << QStringLiteral("top");
            if (object.frame.right)
                sides << QStringLiteral("right");
            if (object.frame.bottom)
                sides << QStringLiteral("bottom");
            xml.writeAttribute(QStringLiteral("frame"), sides.join(u','));
            xml.writeAttribute(QStringLiteral("frameWidth"), number(object.frame.width));
            if (object.frame.color != QColor(Qt::black))
                xml.writeAttribute(QStringLiteral("frameColor"), object.frame.color.name());
        }
        // writeCharacters() escapes signs such as < and &, so the text may hold anything that
        // looks like markup.
        xml.writeCharacters(object.text);
        break;
    }
    case ObjectKind::Line:
        xml.writeAttribute(QStringLiteral("lineWidth"), number(object.lineWidth));
        if (object.lineColor != QColor(Qt::black))
            xml.writeAttribute(QStringLiteral("color"), object.lineColor.name());
        break;
    case ObjectKind::Picture:
        xml.writeAttribute(QStringLiteral("keepAspect"), object.keepAspect ? QStringLiteral("true")
                                                                           : QStringLiteral("false"));
        xml.writeAttribute(QStringLiteral("center"), object.center ? QStringLiteral("true")
                                                                   : QStringLiteral("false"));
        // An empty element stands for no image. Others are stored as PNG whatever format they were
        // loaded from, which loses no pixels, and in base64 so that they can stand as XML text.
        if (!object.image.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            object.image.save(&buffer, "PNG");
            xml.writeCharacters(QString::fromLatin1(png.toBase64()));
        }
        break;
    }
    xml.writeEndElement();
}

}  // namespace

// Reads a whole template from memory; `baseDir` is the folder in which its includes are looked up.
// `*out` changes only on success.
bool TemplateXml::read(const QByteArray& data, const QString& baseDir, ReportTemplate* out,
                       QString* error)
{
    if (data.size() > kMaxFileBytes) {
        *error = tooLargeText(QString(), data.size());
        return false;
    }
    // A document may fail halfway through, so it is read into a local template first.
    ReportTemplate report;
    Reader reader(data, baseDir);
    if (!reader.readReport(&report, error))
        return false;
    *out = report;
    return true;
}

QByteArray TemplateXml::write(const ReportTemplate& report)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    // Auto-formatting puts line breaks and indents between elements, not into an element's
    // characters, so the texts of objects are not altered.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));

    const PageSetup& page = report.page;
    xml.writeStartElement(QStringLiteral("Page"));
    xml.writeAttribute(QStringLiteral("paperWidth"), number(page.paperWidth));
    xml.writeAttribute(QStringLiteral("paperHeight"), number(page.paperHeight));
    xml.writeAttribute(QStringLiteral("orientation"),
                       page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    xml.writeAttribute(QStringLiteral("left"), number(page.leftMargin));
    xml.writeAttribute(QStringLiteral("top"), number(page.topMargin));
    xml.writeAttribute(QStringLiteral("right"), number(page.rightMargin));
    xml.writeAttribute(QStringLiteral("bottom"), number(page.bottomMargin));
    xml.writeEndElement();

    for (const ReportBand& band : report.bands) {
        xml.writeStartElement(QStringLiteral("Band"));
        xml.writeAttribute(QStringLiteral("type"), bandTypeName(band.type));
        xml.writeAttribute(QStringLiteral("name"), band.name);
        // The height is written for included bands too. On the next load it counts as the band's
        // own and goes before the included file's height.
        xml.writeAttribute(QStringLiteral("height"), number(band.height));
        if (!band.dataset.isEmpty())
            xml.writeAttribute(QStringLiteral("dataset"), band.dataset);
        if (!band.masterField.isEmpty())
            xml.writeAttribute(QStringLiteral("masterField"), band.masterField);
        if (!band.detailField.isEmpty())
            xml.writeAttribute(QStringLiteral("detailField"), band.detailField);
        if (!band.condition.isEmpty())
            xml.writeAttribute(QStringLiteral("condition"), band.condition);
        if (band.startNewPage)
            xml.writeAttribute(QStringLiteral("startNewPage"), QStringLiteral("true"));
        if (band.reprintOnNewPage)
            xml.writeAttribute(QStringLiteral("reprintOnNewPage"), QStringLiteral("true"));
        // For an included band just the reference is saved. Its objects belong to the other file,
        // and the reader would skip them here anyway.
        if (!band.includeFile.isEmpty()) {
            xml.writeAttribute(QStringLiteral("include"), band.includeFile);
        } else {
            for (const ReportObject& object : band.objects)
                writeObject(xml, object);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

// A file that does not exist is a success with an emptied template; `missing`, which may be null,
// lets the caller tell it from a real one. On a failure `*out` is left as it was.
bool TemplateXml::loadFile(const QString& path, ReportTemplate* out, QString* error, bool* missing)
{
    QFile file(path);
    if (missing)
        *missing = !file.exists();
    if (!file.exists()) {
        out->clear();
        return true;
    }
    // Tested before reading to keep a huge file out of memory; read() tests the bytes it gets once
    // more.
    if (file.size() > kMaxFileBytes) {
        *error = tooLargeText(path, file.size());
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // The template's own folder becomes the base for its includes, made absolute so that it does
    // not depend on the current directory.
    return read(file.readAll(), QFileInfo(path).absolutePath(), out, error);
}

bool TemplateXml::saveFile(const QString& path, const ReportTemplate& report, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed save
    // leaves the earlier file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // The result needs no test here: after a failed write, commit() returns false.
    file.write(write(report));
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
