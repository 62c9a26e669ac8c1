# The visits that aim shots at walking animals must keep to the door's second:
# they run alone, so that a parallel run cannot starve their aim.
set_tests_properties(
  Hunt.OneShotOneHitUntilTheAnimalsAreGone
  Visit.TwoHuntsHelpAndQuit
  PROPERTIES RUN_SERIAL TRUE)
