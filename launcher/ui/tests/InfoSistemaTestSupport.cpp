/*
 * Builds the shared fixtures for the system-information dialog tests: a fixed three-volume table,
 * and an InfoSistemaSources whose callbacks answer from tables instead of the machine. The execute
 * callback appends each process name to the shared ExecuteLog and answers with what the test
 * stored there, so a test fills log->answer and log->ownerData before driving the dialog and reads
 * log->processes afterwards. Errors the dialog shows become text in the shared errors vector.
 */
#include "launcher/ui/tests/InfoSistemaTestSupport.h"

#include "platform/result/PlatformExceptions.h"
#include "platform/result/TVarResult.h"

namespace kv::launcher::testing {

std::vector<VolumeRecord> SampleVolumes()
{
    constexpr std::int64_t GB = std::int64_t(1) << 30;
    // Sizes are in bytes with GB = 2^30: the root's figures are one byte under 500 GiB and 119.5
    // GiB, the CD's 700 MiB and 0, the share's 2048 GiB and 1000 GiB.
    return {{"/", "/dev/sda1", "ext4", 500 * GB - 1, 119 * GB + GB / 2},
            {"/media/cdrom", "/dev/sr0", "iso9660", 700 << 20, 0},
            {"/mnt/red", "servidor:/export", "nfs4", 2048 * GB, 1000 * GB}};
}

InfoSistemaSources TableSources(std::shared_ptr<ExecuteLog> log, std::shared_ptr<std::vector<std::string>> errors)
{
    InfoSistemaSources sources;
    sources.volumes = SampleVolumes;
    sources.folders = [](const std::string& id) {
        // An empty id falls back to DEMO01; for example, id "X7" gives "/opt/kovex/X7/" and
        // "/etc/kovex/X7/".
        return std::pair<std::string, std::string>{"/opt/kovex/" + (id.empty() ? std::string("DEMO01") : id) + "/",
                                                   "/etc/kovex/" + (id.empty() ? std::string("DEMO01") : id) + "/"};
    };
    // The captured shared_ptr keeps the log alive as long as the sources, and the second argument
    // is ignored.
    sources.execute = [log](const std::string& process, const std::string&, Variant& ownerData) {
        log->processes.push_back(process);
        ownerData = Variant(log->ownerData);
        return log->answer;
    };
    sources.showError = [errors](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const EInfoVResult& e) {
            const auto result = TVarResult::VResultToVarResult(e.VResult());
            // A missing result still records an empty string, so the error is counted, and a null
            // errors pointer records nothing.
            if (errors) errors->push_back(result ? result->Message : std::string());
        } catch (const std::exception& e) {
            // Exceptions not derived from std::exception escape this lambda.
            if (errors) errors->push_back(e.what());
        }
    };
    return sources;
}

} // namespace kv::launcher::testing
