#pragma once
// What the system-information dialog tests share: an adapter whose user "CENTRAL\ana" keeps her
// client settings in a temporary folder, and sources that answer from tables and count the
// server's Execute calls.

#include "launcher/testing/FakeMenuPlatformAdapter.h"
#include "launcher/ui/TfrmInfoSistema.h"

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace kv::launcher::testing {

class InfoAdapter final : public FakeMenuPlatformAdapter {
public:
    InfoAdapter()
    {
        userName = "CENTRAL\\ana";
        workingDir = folder.path().toStdString();
    }
    std::string GetPlatformVersion() override { return "5.2.0.1"; }
    std::string SettingsFile() const { return workingDir + "/Cliente_ana.ini"; }

    QTemporaryDir folder;
};

// A disk, a CD and a network share, in the system's order.
std::vector<VolumeRecord> SampleVolumes();

struct ExecuteLog {
    std::vector<std::string> processes;
    Variant answer;          // the VResult answered
    std::string ownerData;   // what comes back as OwnerData
};

InfoSistemaSources TableSources(std::shared_ptr<ExecuteLog> log, std::shared_ptr<std::vector<std::string>> errors);

} // namespace kv::launcher::testing
