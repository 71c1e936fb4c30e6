#pragma once

// A TCP port on 127.0.0.1 that nobody listens on at the moment of asking. Another process
// may take it before the caller binds it; callers that start a server on it try again then.
int FreeLoopbackPort();

// Whether something on 127.0.0.1 takes a connection on APort now.
bool LoopbackPortAccepts(int APort);
