# The visits that aim shots at walking animals must keep to the door's second;
# they take more of ctest's job slots, so that a parallel run leaves them CPU.
set_tests_properties(
  Hunt.OneShotOneHitUntilTheAnimalsAreGone
  Visit.TwoHuntsHelpAndQuit
  PROPERTIES PROCESSORS 4)
