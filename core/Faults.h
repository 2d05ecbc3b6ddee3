// Faults that end a calculation run: arithmetic faults of the extrusion model and
// file faults of the report file and the folder browser.
#pragma once

#include <exception>
#include <string>

enum class TArithKind { akDivisionByZero, akInvalidOperation, akOverflow };

// Base of every fault that reaches the general error report.
class EQuorvelFault : public std::exception {
public:
  // The text of the general error report, before the full-stop rule.
  virtual std::string Description() const = 0;
  const char *what() const noexcept override;

protected:
  mutable std::string WhatCache;
};

class EArithmeticFault : public EQuorvelFault {
public:
  EArithmeticFault(TArithKind kind, const char *stage, int step) noexcept
      : Kind(kind), Stage(stage), Step(step) {}
  std::string Description() const override;

  TArithKind Kind;
  const char *Stage; // name of the model stage, e.g. "CalcPumpZone"
  int Step;          // step of that stage at which the fault was raised
};

class EFileFault : public EQuorvelFault {
public:
  EFileFault(int errorCode, std::string action, std::string reason = {})
      : ErrorCode(errorCode), Action(std::move(action)), Reason(std::move(reason)) {}
  std::string Description() const override;

  int ErrorCode;      // errno; 0 when no system call failed and Reason says what went wrong
  std::string Action; // what was being done, e.g. "writing the report file"
  std::string Reason; // in place of the system's text, when not empty
};
