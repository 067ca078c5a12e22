#pragma once
// The daemon's own answers to a peer, where the protocol has none of its own.

namespace kv::host {

inline constexpr const char* kHostStopping = "El servidor se está deteniendo";
inline constexpr const char* kTooManyConnections = "Se alcanzó el número máximo de conexiones";
inline constexpr const char* kAccessDenied = "Acceso denegado";

} // namespace kv::host
