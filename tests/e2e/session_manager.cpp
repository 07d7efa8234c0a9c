// A small X session manager (XSMP, over ICE) for the end-to-end tests: programs started with the
// SESSION_MANAGER it prints connect to it, and the test drives the session from standard input.
//
//   quillet_e2e_session_manager
//       Prints "SESSION_MANAGER=<address>" once it listens (local sockets only). Every client that
//       registers gets the usual first save request (local state only, no shutdown) and "registered"
//       is printed. Commands, one a line on standard input, go to every client:
//         logout      a save request for a logout (global and local, shutdown): "save done <0|1>"
//                     follows when every client has answered
//         checkpoint  the same without shutdown
//         cancel      the logout is called off: "cancelled"
//         die         the session ends: "closed" when every client has gone
//       The first save request ends with "save done <0|1>" too; a client that leaves on its own
//       prints "closed". Ends when standard input closes.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Client {
    SmsConn sms = nullptr;
    IceConn ice = nullptr;
    bool saving = false;
    bool saved = false;
};

std::vector<Client*> clients;
std::vector<IceConn> connections; // every ICE connection, registered or not
bool allSavesOk = true;

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Client* Find(SmsConn sms) {
    for (Client* c : clients) {
        if (c->sms == sms) return c;
    }
    return nullptr;
}

void AfterSave() {
    for (Client* c : clients) {
        if (c->saving) return;
    }
    std::printf("save done %d\n", allSavesOk ? 1 : 0);
    std::fflush(stdout);
    allSavesOk = true;
}

Status RegisterClient(SmsConn sms, SmPointer, char* previousId) {
    char* id = SmsGenerateClientID(sms);
    std::string fallback = "1quillet-e2e-" + std::to_string(clients.size());
    const Status status = SmsRegisterClientReply(sms, id ? id : fallback.data());
    std::free(id);
    std::free(previousId);
    Client* c = Find(sms);
    if (c && status) {
        // What every session manager does for a new client: a first save of its local state.
        c->saving = true;
        SmsSaveYourself(sms, SmSaveLocal, False, SmInteractStyleNone, False);
        Say("registered");
    }
    return status;
}

void InteractRequest(SmsConn sms, SmPointer, int) { SmsInteract(sms); }
void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void SaveYourselfPhase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }

void SaveYourselfDone(SmsConn sms, SmPointer, Bool success) {
    Client* c = Find(sms);
    if (!c || !c->saving) return;
    c->saving = false;
    allSavesOk = allSavesOk && success;
    SmsSaveComplete(sms);
    AfterSave();
}

void CloseConnection(SmsConn sms, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    Client* c = Find(sms);
    if (!c) return;
    IceConn ice = c->ice;
    SmsCleanUp(sms);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        if (*it == ice) {
            connections.erase(it);
            break;
        }
    }
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        if (*it == c) {
            clients.erase(it);
            break;
        }
    }
    delete c;
    Say("closed");
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** props) {
    for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
    std::free(props);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}

void GetProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

Status NewClient(SmsConn sms, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**) {
    auto* c = new Client;
    c->sms = sms;
    c->ice = SmsGetIceConnection(sms);
    clients.push_back(c);
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = RegisterClient;
    cb->interact_request.callback = InteractRequest;
    cb->interact_done.callback = InteractDone;
    cb->save_yourself_request.callback = SaveYourselfRequest;
    cb->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    cb->save_yourself_done.callback = SaveYourselfDone;
    cb->close_connection.callback = CloseConnection;
    cb->set_properties.callback = SetProperties;
    cb->delete_properties.callback = DeleteProperties;
    cb->get_properties.callback = GetProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

// Only programs of this machine reach the test's session manager, through its local socket.
Bool AnyLocalHost(char*) { return True; }

void SaveAll(Bool shutdown) {
    if (clients.empty()) {
        Say("save done 1");
        return;
    }
    for (Client* c : clients) {
        c->saving = true;
        SmsSaveYourself(c->sms, SmSaveBoth, shutdown, SmInteractStyleNone, False);
    }
}

bool Command(const std::string& line) {
    if (line == "logout") {
        SaveAll(True);
    } else if (line == "checkpoint") {
        SaveAll(False);
    } else if (line == "cancel") {
        for (Client* c : clients) SmsShutdownCancelled(c->sms);
        Say("cancelled");
    } else if (line == "die") {
        for (Client* c : clients) SmsDie(c->sms);
    } else {
        std::fprintf(stderr, "unknown command: %s\n", line.c_str());
        return false;
    }
    for (IceConn ice : connections) IceFlush(ice);
    return true;
}

} // namespace

int main() {
    char error[256] = "";
    if (!SmsInitialize("quillet-e2e", "1.0", NewClient, nullptr, AnyLocalHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 2;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 2;
    }
    std::vector<IceListenObj> local;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], AnyLocalHost);
        char* address = IceGetListenConnectionString(listeners[i]);
        if (address && std::strncmp(address, "local/", 6) == 0) local.push_back(listeners[i]);
        std::free(address);
    }
    if (local.empty()) {
        std::fprintf(stderr, "no local socket to listen on\n");
        return 2;
    }
    char* ids = IceComposeNetworkIdList(static_cast<int>(local.size()), local.data());
    std::printf("SESSION_MANAGER=%s\n", ids);
    std::fflush(stdout);
    std::free(ids);

    std::string input;
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (IceListenObj l : local) fds.push_back({IceGetListenConnectionNumber(l), POLLIN, 0});
        for (IceConn ice : connections) fds.push_back({IceConnectionNumber(ice), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;

        if (fds[0].revents != 0) {
            char buf[256];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) return 0;
            input.append(buf, static_cast<std::size_t>(n));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                Command(input.substr(0, end));
                input.erase(0, end + 1);
            }
        }
        for (std::size_t i = 0; i < local.size(); ++i) {
            if (fds[1 + i].revents == 0) continue;
            IceAcceptStatus status;
            IceConn ice = IceAcceptConnection(local[i], &status);
            if (ice) connections.push_back(ice);
        }
        const std::size_t first = 1 + local.size();
        std::vector<IceConn> ready;
        for (std::size_t i = first; i < fds.size(); ++i) {
            if (fds[i].revents != 0) ready.push_back(connections[i - first]);
        }
        for (IceConn ice : ready) {
            bool known = false;
            for (IceConn c : connections) known = known || c == ice;
            if (!known) continue; // closed by a callback meanwhile
            if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) {
                for (Client* c : clients) {
                    if (c->ice == ice) {
                        CloseConnection(c->sms, nullptr, 0, nullptr);
                        ice = nullptr;
                        break;
                    }
                }
                if (ice) {
                    IceSetShutdownNegotiation(ice, False);
                    IceCloseConnection(ice);
                    for (auto it = connections.begin(); it != connections.end(); ++it) {
                        if (*it == ice) {
                            connections.erase(it);
                            break;
                        }
                    }
                }
            }
        }
    }
}
