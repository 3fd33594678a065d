// The designer's widgets join this library as they are built.
namespace kivo {
} // namespace kivo
