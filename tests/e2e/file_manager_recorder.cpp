// Stands in for the desktop's file manager on a private session bus: owns
// org.freedesktop.FileManager1 and appends every call it receives to a file, one JSON object a line:
//   {"method":"ShowItems","uris":["file:///..."],"startupId":"..."}
// Prints "ready" once the name is owned, so the suite knows when the program may start.
//
//   quillet_e2e_file_manager RECORD_FILE
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <utility>

namespace {

// Serves as both the bus name to own and the interface name that handleMessage compares with.
const QString Service = QStringLiteral("org.freedesktop.FileManager1");
const QString Path = QStringLiteral("/org/freedesktop/FileManager1");

// A virtual object gets the raw messages sent to its path, so one handler covers the three methods
// without a slot or adaptor for each.
class FileManagerRecorder : public QDBusVirtualObject {
public:
    explicit FileManagerRecorder(QString recordFile) : recordFile_(std::move(recordFile)) {}

    // Only describes the interface to callers that introspect; handleMessage does not read it, so
    // a method added here must also go into its list.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.FileManager1\">"
            "<method name=\"ShowFolders\"><arg name=\"URIs\" type=\"as\" direction=\"in\"/>"
            "<arg name=\"StartupId\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"ShowItems\"><arg name=\"URIs\" type=\"as\" direction=\"in\"/>"
            "<arg name=\"StartupId\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"ShowItemProperties\"><arg name=\"URIs\" type=\"as\" direction=\"in\"/>"
            "<arg name=\"StartupId\" type=\"s\" direction=\"in\"/></method>"
            "</interface>");
    }

    // Returning true means a reply has been sent here, be it a result or an error; false leaves
    // the answer to Qt.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        static const QStringList methods = {QStringLiteral("ShowFolders"), QStringLiteral("ShowItems"),
                                            QStringLiteral("ShowItemProperties")};
        // D-Bus lets a caller leave out the interface, so an empty one is accepted and the member
        // name alone decides.
        if (message.type() != QDBusMessage::MethodCallMessage || !methods.contains(message.member()) ||
            (!message.interface().isEmpty() && message.interface() != Service)) {
            return false; // the bus answers "unknown method"
        }
        const QList<QVariant> args = message.arguments();
        // "ass" is an array of strings ("as") followed by a string ("s"). A call with a lone
        // string has signature "s" and gets InvalidArgs, unrecorded; past this check both
        // conversions below fit their arguments.
        if (args.size() != 2 || message.signature() != QStringLiteral("ass")) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                     QStringLiteral("expected (as, s)")));
            return true;
        }
        QJsonObject call;
        call.insert(QStringLiteral("method"), message.member());
        call.insert(QStringLiteral("uris"), QJsonArray::fromStringList(args.at(0).toStringList()));
        call.insert(QStringLiteral("startupId"), args.at(1).toString());
        // Recorded before the reply goes out, so a caller that has its answer can already find the
        // line in the file. The reply is sent even when the write fails.
        record(call);
        connection.send(message.createReply());
        return true;
    }

private:
    void record(const QJsonObject& call) const {
        // Opened anew for each call: the destructor flushes and closes it, leaving nothing in a
        // buffer between calls. Compact JSON escapes line breaks inside strings, so the added
        // newline is the only one and a line is one call.
        QFile file(recordFile_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(recordFile_));
            return;
        }
        file.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n');
    }

    QString recordFile_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RECORD_FILE\n", argv[0]);
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // The bus keeps a plain pointer to the recorder and does not own it, so it has to live until
    // the event loop ends.
    FileManagerRecorder recorder(QString::fromLocal8Bit(argv[1]));
    // The object goes up before the name is taken, so a client that sees the name owned also finds
    // the path answering.
    if (!bus.registerVirtualObject(Path, &recorder)) {
        std::fprintf(stderr, "cannot register %s\n", qPrintable(Path));
        return 1;
    }
    if (!bus.registerService(Service)) {
        std::fprintf(stderr, "cannot own %s: %s\n", qPrintable(Service),
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered in full, so without the flush "ready" would sit unseen while
    // exec() runs.
    std::fflush(stdout);
    return app.exec();
}
