#pragma once

// What a versioned write of the server's store gives back. Assessments and measures carry a
// version that every change raises; a write names the version it was based on, and the
// check and the change are one statement, so of two writers with the same version exactly
// one wins. Either way Current is the record as it is stored now, which a refused writer
// gets with its 409.

template <typename TRecord> struct TVersionedWrite
{
    bool Written = false;
    TRecord Current;
};
