#pragma once

#include <QString>

class OsIdentity;

// Where the update check looks for the published version and where its Update button leads, by the system
// the program runs on: Linux first ("linux", the web site), then Android ("android", the store page), and
// any other system as Windows ("windows", the web site).
struct UpdateTarget {
    QString platformKey; // the platform column of the backend's version table
    QString address;     // what the update dialog opens
};

// `system` is the one the program runs on: currentOsIdentity() of the platform layer.
UpdateTarget updateTargetFor(const OsIdentity& system);

// Has the system open `address` through the registered URL opener. An address the system's opener refuses
// (or no opener at all, or an address that is not well formed) is reported on the diagnostic output as
// "Could not launch " followed by the address, and nothing else happens.
void launchAddress(const QString& address);
