#pragma once

namespace windows {
class MainFrmServices;
}

namespace exchange_windows {

class TFtpFrm;

// The steps shared by the transfer actions: without the transfer library's
// settings file nothing is dialled or called, and the user is told where the
// distributor's server is set up; a running hang-up countdown
// stops, a dial-up window dials when there is no connection, and the
// transfer window opens once the connection is up. The wait handles events
// every 500 ms for as long as the dial-up window exists: it ends when the
// dial ends (connected, failed and closed, or closed by the user); without a
// connection the status line says "Нет соединения с интернетом...". A second
// call while one waits does nothing. Returns the transfer window, or null.
TFtpFrm *connectAndOpenTransfer(windows::MainFrmServices &main, bool fetch, bool invoices);

inline constexpr int kConnectionWaitMs = 500;

// From the connection wait to the end of the transfer window: windows over
// the working folders' tables must not open, since the transfer replaces them.
bool transferUnderway(const windows::MainFrmServices &main);

// acnRefreshAll: every child window but "Дозвон" closes first.
void acnRefreshExecute(windows::MainFrmServices &main);
// acnRefreshInv: the invoices only; every child window but "Дозвон" closes first too.
void acnRefreshInvExecute(windows::MainFrmServices &main);
// acnSend: counts the prepared files, asks, uploads.
void acnSendExecute(windows::MainFrmServices &main);
// acnDelete: the deletion window.
void acnDeleteExecute(windows::MainFrmServices &main);

} // namespace exchange_windows
