/*
 * Routes every choice of existing files through one replaceable chooser, kept in g_chooser. While
 * that pointer is null, instance() falls back to a dialog-based chooser built on first use. A
 * scripted chooser occupies the pointer for its own lifetime, so nested ones must be destroyed in
 * reverse order of construction.
 */
#include "platform/dialogs/FileChooser.h"

#include <QFileDialog>
#include <QImageReader>

namespace {
class DialogFileChooser final : public FileChooser
{
public:
    QStringList choose(QWidget* parent, const FileRequest& request) override
    {
        if (request.multiple)
            return QFileDialog::getOpenFileNames(parent, request.caption, QString(), request.nameFilter);
        const QString file = QFileDialog::getOpenFileName(parent, request.caption, QString(), request.nameFilter);
        // A cancelled dialog gives an empty name, which must become an empty list, not a list
        // holding one empty string.
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
};

FileChooser* g_chooser = nullptr;

DialogFileChooser& defaultChooser()
{
    static DialogFileChooser chooser;
    return chooser;
}
} // namespace

FileChooser& FileChooser::instance()
{
    return g_chooser ? *g_chooser : defaultChooser();
}

void FileChooser::setInstance(FileChooser* chooser)
{
    g_chooser = chooser;
}

QString FileChooser::pictureFilter(const QString& caption)
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    // The caption "Pictures" with formats jpg and png gives "Pictures (*.jpg *.png);;All files
    // (*)".
    return QStringLiteral("%1 (%2);;All files (*)").arg(caption, patterns.join(QLatin1Char(' ')));
}

ScriptedFileChooser::ScriptedFileChooser()
    : m_previous(g_chooser)
{
    setInstance(this);
}

ScriptedFileChooser::~ScriptedFileChooser()
{
    setInstance(m_previous);
}

QStringList ScriptedFileChooser::choose(QWidget*, const FileRequest& request)
{
    m_requests.append(request);
    return m_answers.isEmpty() ? QStringList() : m_answers.takeFirst();
}
