#pragma once

namespace Ferrowind {

/// Builds one visitor for `std::visit` out of a lambda per case.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace Ferrowind
