// A session manager of the smallest kind, on the X session protocol (XSMP):
// it prints the SESSION_MANAGER address for a client and serves one client.
// Each line on its input asks the client to save itself:
//   "local", "global", "both": a checkpoint of that kind, no interaction;
//   "shutdown": a logout as xsm makes it on SIGTERM (local, fast, no
//     interaction), and then the order to die;
//   "shutdown-ask": a logout that lets the client ask its user; a client that
//     cancels it is told that the shutdown is cancelled, any other one dies.
// It prints "saved" or "failed" when the client reports it done, "cancel"
// when the client cancels a logout, "directory PATH" for the folder the client
// names to be restarted in, and "closed" when the client goes.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>

namespace {

IceConn g_client = nullptr;
SmsConn g_session = nullptr;
bool g_shutdown = false;
bool g_cancelled = false;

// Host-based authentication comes down to a yes for every host name. main hands it over twice: to
// SmsInitialize for the session protocol, and to each listener for the ICE connection beneath it.
Bool acceptAnyHost(char *)
{
    return True;
}

// SMlib hands over previousId, null for a client without an earlier session, and it is freed here.
// Every client gets a freshly generated id, and returning 1 accepts the registration.
Status registerClient(SmsConn connection, SmPointer, char *previousId)
{
    std::free(previousId);
    char *id = SmsGenerateClientID(connection);
    SmsRegisterClientReply(connection, id);
    std::free(id);
    g_session = connection;
    std::printf("registered\n");
    std::fflush(stdout);
    return 1;
}

void saveYourselfDone(SmsConn connection, SmPointer, Bool success)
{
    std::printf(success ? "saved\n" : "failed\n");
    std::fflush(stdout);
    if (!g_shutdown)
        return;
    g_shutdown = false;
    if (g_cancelled)
        SmsShutdownCancelled(connection);
    else
        SmsDie(connection);
}

void closeConnection(SmsConn connection, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    SmsCleanUp(connection);
    std::printf("closed\n");
    std::fflush(stdout);
    std::exit(0);
}

void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i) {
        const SmProp *property = properties[i];
        if (std::strcmp(property->name, SmCurrentDirectory) == 0 && property->num_vals == 1) {
            std::printf("directory %.*s\n", property->vals[0].length,
                        static_cast<const char *>(property->vals[0].value));
            std::fflush(stdout);
        }
        SmFreeProperty(properties[i]);
    }
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn connection, SmPointer)
{
    SmsReturnProperties(connection, 0, nullptr);
}

void interactRequest(SmsConn connection, SmPointer, int)
{
    SmsInteract(connection);
}
void interactDone(SmsConn, SmPointer, Bool cancelShutdown)
{
    if (!cancelShutdown)
        return;
    g_cancelled = true;
    std::printf("cancel\n");
    std::fflush(stdout);
}
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void saveYourselfPhase2Request(SmsConn connection, SmPointer)
{
    SmsSaveYourselfPhase2(connection);
}

// SMlib calls this when a client opens the session protocol. Each bit in the mask has its callback
// assigned below, so a new handler needs both. Returning 1 accepts the client.
Status newClient(SmsConn, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

void ignoreIoError(IceConn) {}

void askToSave(const char *line)
{
    const std::string request(line, std::strcspn(line, "\n"));
    g_cancelled = false;
    if (request == "local" || request == "global" || request == "both") {
        const int type = request == "local"    ? SmSaveLocal
                         : request == "global" ? SmSaveGlobal
                                               : SmSaveBoth;
        SmsSaveYourself(g_session, type, False, SmInteractStyleNone, False);
    } else if (request == "shutdown") {
        g_shutdown = true;
        SmsSaveYourself(g_session, SmSaveLocal, True, SmInteractStyleNone, True);
    } else if (request == "shutdown-ask") {
        g_shutdown = true;
        SmsSaveYourself(g_session, SmSaveBoth, True, SmInteractStyleAny, False);
    }
}

} // namespace

int main()
{
    // A client that goes away ends the loop below, not the process.
    IceSetIOErrorHandler(ignoreIoError);
    char error[256];
    if (!SmsInitialize("zufra-test", "1.0", newClient, nullptr, acceptAnyHost, sizeof error,
                       error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listeners[i], acceptAnyHost);
    char *address = IceComposeNetworkIdList(count, listeners);
    std::printf("%s\n", address);
    std::fflush(stdout);
    std::free(address);

    for (;;) {
        std::vector<pollfd> fds;
        for (int i = 0; i < count; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        fds.push_back({0, POLLIN, 0});
        if (g_client != nullptr)
            fds.push_back({IceConnectionNumber(g_client), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            return 1;
        if ((fds[static_cast<std::size_t>(count)].revents & (POLLIN | POLLHUP)) != 0) {
            char line[64];
            if (std::fgets(line, sizeof line, stdin) == nullptr)
                return 0;
            if (g_session != nullptr)
                askToSave(line);
        }
        for (int i = 0; i < count; ++i) {
            if ((fds[i].revents & POLLIN) == 0 || g_client != nullptr)
                continue;
            IceAcceptStatus status;
            g_client = IceAcceptConnection(listeners[i], &status);
            if (g_client == nullptr)
                continue;
            // The connection setup runs to its end before the client talks.
            IceConnectStatus state;
            while ((state = IceConnectionStatus(g_client)) == IceConnectPending)
                IceProcessMessages(g_client, nullptr, nullptr);
            if (state != IceConnectAccepted) {
                IceCloseConnection(g_client);
                g_client = nullptr;
            }
        }
        if (g_client != nullptr && fds.size() > static_cast<std::size_t>(count) + 1 &&
            (fds.back().revents & (POLLIN | POLLHUP)) != 0) {
            if (IceProcessMessages(g_client, nullptr, nullptr) == IceProcessMessagesIOError)
                return 0;
        }
    }
}
