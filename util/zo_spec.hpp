// SPDX-License-Identifier: MIT
/* The format's reader, whole (C++17): the rules, the reader of a
 * specification and its checks, the walk, the judge, the plan and the
 * replays' prototypes, one header each. Every table and step is constexpr;
 * nothing in them allocates, writes or reads an argument. */
#ifndef ZO_SPEC_HPP
#define ZO_SPEC_HPP

#include "zo_judge.hpp"
#include "zo_plan.hpp"
#include "zo_reader.hpp"
#include "zo_replay.hpp"
#include "zo_rules.hpp"
#include "zo_walk.hpp"

#endif
