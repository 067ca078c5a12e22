/*
 * Exposes UpdateAdministrator as a late-bound class. UpdateAdministratorClass describes it with
 * its class id, ProgID, description and factory. The register and unregister functions write or
 * remove that description in the class registry. CreateUpdateAdministrator builds an object only
 * when the registry maps the ProgID to this class id.
 */
#include "outside/update/UpdateAdministratorClass.h"

#include "outside/update/UpdateAdministrator.h"
#include "runtime/com/DispatchTable.h"
#include "runtime/com/ComErrors.h"

namespace kv::update {

namespace {

class UpdateAdministratorObject final : public DispatchObject {
public:
    // Settings are read from the environment as each object is made, so variables changed later
    // reach only later objects.
    UpdateAdministratorObject() : administrator_(UpdateSettings::FromEnvironment()) {}

    UpdateAdministrator& administrator() { return administrator_; }

protected:
    const DispatchTable& dispatchTable() const noexcept override
    {
        // Built once on first use and shared by every object. The method takes four arguments,
        // read by position 0 to 3 and passed on in that order.
        static const DispatchTableOf<UpdateAdministratorObject> table =
            DispatchTableOf<UpdateAdministratorObject>(std::string(kUpdateAdministratorProgId))
                .method(kActualizarEjecutable, "ActualizarEjecutable", 4,
                        [](UpdateAdministratorObject& self, const DispatchArgs& args) {
                            return self.administrator().ActualizarEjecutable(
                                args.get<std::string>(0), args.get<std::string>(1), args.get<bool>(2),
                                args.get<std::string>(3));
                        });
        return table;
    }

private:
    UpdateAdministrator administrator_;
};

} // namespace

ComClass UpdateAdministratorClass()
{
    ComClass info;
    info.clsid = Guid::parse(kUpdateAdministratorClassId);
    info.progId = std::string(kUpdateAdministratorProgId);
    info.description = "Administrador de actualizaciones";
    info.sockets = false;
    info.factory = [] { return std::make_shared<UpdateAdministratorObject>(); };
    return info;
}

void RegisterUpdateAdministrator(const std::filesystem::path& program)
{
    ComClassRegistry::writeRegistration(UpdateAdministratorClass(), program.string());
}

void UnregisterUpdateAdministrator()
{
    ComClassRegistry::removeRegistration(UpdateAdministratorClass());
}

std::shared_ptr<IDispatchObj> CreateUpdateAdministrator()
{
    const ComClass info = UpdateAdministratorClass();
    // A ProgID registered under a different class id also counts as not registered.
    if (ComClassRegistry::registeredClsid(info.progId) != info.clsid)
        throw EOleSysError("Class not registered: " + std::string(kUpdateAdministratorProgId), REGDB_E_CLASSNOTREG);
    return info.factory();
}

} // namespace kv::update
