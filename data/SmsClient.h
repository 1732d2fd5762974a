#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

class MemTable;
class QNetworkAccessManager;

// An operation of the web SMS service that failed: no answer in time, a network or server error,
// a reply too large or not well-formed, a number expected where the reply is text, or a password
// that would have gone over plain http. what() is the text to show.
class SmsClientError : public std::runtime_error
{
public:
    explicit SmsClientError(const QString& text);
    QString text() const { return QString::fromUtf8(what()); }
};

// The client was freed (with the data module) while an operation waited for its reply: the wait
// ends at once with this error, whatever the operation does with its other errors.
class SmsClientGone : public SmsClientError
{
public:
    SmsClientGone();
};

// How one operation of the service is called and what its reply is.
struct SmsOperation
{
    enum class Method { Get, PostForm };
    enum class Reply {
        Discard,   // fetched and thrown away
        List,      // elements `element` become rows of a memory table
        XmlTexts,  // the texts of the first "ErrorMsg" and "lastid" elements
        Text,      // the trimmed reply is the result
        Code       // the reply is a code whose message is the result
    };
    enum class OnError {
        Throw,        // the caller gets the error
        Show,         // shown; the caller gets an empty result
        ShowWithClass,// shown as "SmsClientError  : <text>"
        Swallow       // nothing shown (a refused plain-http password is still shown)
    };

    QString name;
    QString path;          // appended to the base address unchanged
    Method method = Method::Get;
    QString returnValue;   // the `return` parameter ("xml", "string"), empty: none
    bool loginCredentials = true; // the login's user name and password go along
    QStringList arguments; // parameters the caller gives, in order
    QList<std::pair<QString, QString>> fixed; // parameters of fixed value, after the arguments
    Reply reply = Reply::Text;
    OnError onError = OnError::Throw;
    QString element;       // the list element
    bool showResult = false; // the result is shown to the user as well
    bool carriesPassword = true; // sent to https base addresses only
};

// The client of the web SMS service that the data module carries. Each operation sends one
// request to the base address + its path and reads the reply; the call waits in a local event
// loop (the screens keep painting) for at most timeout(), then fails. Passwords go to https base
// addresses only. The list operations fill the memory tables below (emptied first). Messages the
// operations show go through the prompter. Freeing the client while an operation waits ends that
// wait with SmsClientGone.
class SmsClient
{
public:
    SmsClient();
    ~SmsClient();
    SmsClient(const SmsClient&) = delete;
    SmsClient& operator=(const SmsClient&) = delete;

    // The one description of every operation.
    static const QList<SmsOperation>& operations();
    static const SmsOperation* operation(const QString& name);

    // Base address and credentials; by default GSiteURL, GUserName and GPassWord of the login.
    void setBaseAddress(const QString& url) { m_base = url; }
    QString baseAddress() const;
    void setCredentials(const QString& userName, const QString& password);
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    int timeout() const { return m_timeoutMs; }
    // The TLS settings of the requests (which certificates are trusted).
    void setTlsConfiguration(const QSslConfiguration& configuration) { m_tls = configuration; }
    static constexpr qint64 maxReplyBytes = 1024 * 1024;

    MemTable* FDMemTableCountries = nullptr;
    MemTable* FDMemTableCities = nullptr;
    MemTable* FDMemTableMainGroup = nullptr;
    MemTable* FDMemTableSubGruop = nullptr; // shows the sub-groups of the main group's current row
    MemTable* FDMemTableNumbers = nullptr;
    MemTable* FDMemTableSenders = nullptr;

    // The operations. List operations return false when they ended on an error (shown).
    void getSiteApiFolders();
    bool getCountries();
    bool getCities(const QString& code);
    bool GetMainGroupWeb();
    bool GetSubGroupWeb(const QString& mainGroupId);
    bool getGroupNumbersWeb(const QString& subGroupId, const QString& grade, const QString& className);
    bool GetSenders();
    struct Added
    {
        QString errorMsg;
        QString lastId;
    };
    Added AddMainGroupToWeb(const QString& name);
    Added addsubgrouptoweb(const QString& name, const QString& parent);
    QString renmaingroupweb(const QString& name, const QString& id, const QString& parent);
    QString deletegroupweb(const QString& id, const QString& parent);
    QString addnumbertoweb(const QString& subGroupId, const QString& number, const QString& name);
    QString activateUserMobile(const QString& userName, const QString& password, const QString& code);
    QString activateUserEmail(const QString& userName, const QString& password, const QString& code);
    QString addnewuser(const QString& userName, const QString& password, const QString& name,
                       const QString& country, const QString& city, const QString& mobile, const QString& email);
    QString addbalance(const QStringList& depositFields); // points, dodeposit, ... depositvalue
    QString GetBalance();
    // `sendTime` and `kind` travel nowhere; a given time sends the numbers a second time.
    QString Send(const QString& userName, const QString& password, const QString& unicode, const QString& message,
                 const QString& sender, const QString& numbers, const std::optional<QDateTime>& sendTime = {},
                 int kind = 0);
    QString NewSender(const QString& senderName);
    QString ActivateSender(const QString& senderId, const QString& activeCode);
    QString DeleteSender(const QString& senderId);
    QString SetSenderDefualt(const QString& senderId);

    // Runs an operation of the table by name with the caller's values in the order of its
    // arguments; returns its result text (for lists: empty). Errors as the operation's OnError.
    QString call(const QString& name, const QStringList& values, const QStringList& extra = {});

    // Composing messages.
    static bool IsArabic(const QString& text);
    static int getMsgCount(int length, bool arabic);
    static int ClacPoints(const QString& message, bool arabic);
    static QString ConvertToUnicode(const QString& text);
    // The messages of the reply codes; empty for a code without one.
    static QString newUserMessage(int code);
    static QString balanceMessage(int code);
    // The message of a code reply: the code's message, or the reply text itself for another
    // number (one beyond the integer range included); a reply that is no number fails.
    static QString codeReplyMessage(const QString& operation, const QString& reply);

    // The reply trimmed of blanks and control characters at both ends.
    static QString trimmedReply(const QByteArray& reply);

private:
    QByteArray fetch(const SmsOperation& op, const QStringList& values, const QStringList& extra);
    // The result, or nothing when the operation ended on an error it shows or swallows.
    std::optional<QString> run(const SmsOperation& op, const QStringList& values, const QStringList& extra);
    bool list(const char* name, const QStringList& values);
    QString readReply(const SmsOperation& op, const QByteArray& reply, const QStringList& values);
    void fillList(const SmsOperation& op, const QByteArray& reply, const QStringList& values);
    MemTable* tableFor(const SmsOperation& op) const;
    void followMainGroup();

    QNetworkAccessManager* m_network = nullptr;
    QString m_base;
    std::optional<std::pair<QString, QString>> m_credentials;
    int m_timeoutMs = 30000;
    QSslConfiguration m_tls = QSslConfiguration::defaultConfiguration();
    bool m_busy = false;
    QString m_lastText; // the last text a list operation read
    QString m_lastId;   // the "lastid" of the last reply that carried one
    // False once the client is freed: an operation waiting in its event loop then touches nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
