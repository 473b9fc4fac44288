#pragma once

namespace Ferrowind {

/// Builds one visitor for `std::visit` out of a lambda per case.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

} // namespace Ferrowind
