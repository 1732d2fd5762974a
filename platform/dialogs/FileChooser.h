#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What the user is asked to choose.
struct FileRequest
{
    QString caption;
    QString nameFilter;    // "الصور (*.jpg *.png);;All files (*)"; empty: any file
    bool multiple = false; // several files may be chosen
};

// Choosing existing files to open. Screens call FileChooser::instance(), so tests can install a
// ScriptedFileChooser that answers without a dialog. An empty list means the user cancelled.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    virtual QStringList choose(QWidget* parent, const FileRequest& request) = 0;

    // The chooser in use: the system's file dialog unless a test has installed another.
    static FileChooser& instance();
    // Installs `chooser` (not owned) as the one in use; nullptr restores the default.
    static void setInstance(FileChooser* chooser);
    // A name filter for every picture format this build reads, then all files.
    static QString pictureFilter(const QString& caption);
};

// For tests: answers from a queue (an empty answer when the queue is empty, i.e. cancelled) and
// records each request. Installs itself on construction, restores the previous one on destruction.
class ScriptedFileChooser final : public FileChooser
{
public:
    ScriptedFileChooser();
    ~ScriptedFileChooser() override;
    ScriptedFileChooser(const ScriptedFileChooser&) = delete;
    ScriptedFileChooser& operator=(const ScriptedFileChooser&) = delete;

    void queueAnswer(const QStringList& files) { m_answers.append(files); }
    const QList<FileRequest>& requests() const { return m_requests; }
    QStringList choose(QWidget* parent, const FileRequest& request) override;

private:
    QList<QStringList> m_answers;
    QList<FileRequest> m_requests;
    FileChooser* m_previous = nullptr;
};
