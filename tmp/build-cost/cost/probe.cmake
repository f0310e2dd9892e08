set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE "bash /work/cold/scripts/build-cost.sh --probe compile")
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "bash /work/cold/scripts/build-cost.sh --probe link")
