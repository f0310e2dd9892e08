-- The parameters' change log holds changes: a station's own write that leaves the value it reads as
-- it was enters no row, also where it makes the station's own row with the value it read from its
-- group or GLOBAL until then (as the host's AFT registration writes "1" over an inherited "1"). A
-- person's write (the changer names one: "<station> (<who>)") that makes the station's own row is
-- entered whatever its value, as before: from then on the station keeps its own value and no longer
-- follows the one it inherited. A write of a parameter never read before (no value at all) is a
-- change. Otherwise SET_PARAM is the procedure of 090_change_log.sql; rows logged before stay.

SET TERM ^ ;

-- Writes a parameter of a client. NULL caption or description keep the stored ones. A changer other
-- than 'NOCHANGELOG' enters a changed value into CONFIGURATION_LOG, with the value the client read
-- before as the old value (its own row's, or for a new row the inherited one, NULL when none); for a
-- secret parameter (flag 256) the row keeps the key, the changer and the time, and '*****' for both
-- values. Answers the stored value, restrictions and limits. The NULL argument is reserved.
CREATE OR ALTER PROCEDURE SET_PARAM (
    P_CLIENT VARCHAR(64),
    P_CHANGER VARCHAR(64),
    P_NAME VARCHAR(40),
    P_CAPTION VARCHAR(256),
    P_DESCRIPTION VARCHAR(1024),
    P_FLAGS BIGINT,
    P_RESERVED VARCHAR(64),
    P_VALUE VARCHAR(4096))
RETURNS (
    RES_RESULT INTEGER,
    RES_VALUE VARCHAR(4096),
    RES_RESTRICTION BIGINT,
    RES_VALUE_LIMITS VARCHAR(1024))
AS
DECLARE VARIABLE OLD_VALUE VARCHAR(4096);
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE R BIGINT;
DECLARE VARIABLE L VARCHAR(1024);
DECLARE VARIABLE F INTEGER;
DECLARE VARIABLE LOGGED INTEGER;
BEGIN
    IF (P_CLIENT IS NULL OR P_NAME IS NULL OR TRIM(P_NAME) = '') THEN
    BEGIN
        RES_RESULT = -1;
        SUSPEND;
        EXIT;
    END
    LOGGED = IIF(COALESCE(P_CHANGER, '') <> 'NOCHANGELOG', 1, 0);
    N = 0;
    SELECT ATTR_STRING_VALUE, 1 FROM CONFIGURATION WHERE CLIENT_IP = :P_CLIENT AND ATTR_NAME = :P_NAME
        INTO :OLD_VALUE, :N;
    -- No own row yet: the client read the value of its group or of GLOBAL (read before the insert
    -- below, which GET_PARAM would find first).
    IF (N = 0 AND LOGGED = 1) THEN
        SELECT RES_STR_VALUE FROM GET_PARAM(:P_CLIENT, :P_NAME, 0) INTO :OLD_VALUE;
    IF (N = 1) THEN
    BEGIN
        UPDATE CONFIGURATION SET
            ATTR_STRING_VALUE = :P_VALUE,
            ATTR_CAPTION = COALESCE(:P_CAPTION, ATTR_CAPTION),
            ATTR_DESCRIPTION = COALESCE(:P_DESCRIPTION, ATTR_DESCRIPTION),
            LAST_CHANGE = CURRENT_TIMESTAMP
        WHERE CLIENT_IP = :P_CLIENT AND ATTR_NAME = :P_NAME;
        RES_RESULT = 1;
    END
    ELSE
    BEGIN
        INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
            VALUES (:P_CLIENT, :P_NAME, :P_VALUE, :P_CAPTION, :P_DESCRIPTION);
        RES_RESULT = 0;
    END
    IF (LOGGED = 1 AND (OLD_VALUE IS DISTINCT FROM P_VALUE OR (N = 0 AND POSITION(' (' IN P_CHANGER) > 0))) THEN
        INSERT INTO CONFIGURATION_LOG (CHANGE_ID, CLIENT_IP, ATTR_NAME, CHANGED_BY, OLD_VALUE, NEW_VALUE)
            VALUES (GEN_ID(GEN_CONFIGURATION_LOG_ID, 1), :P_CLIENT, :P_NAME, :P_CHANGER,
                    IIF(BIN_AND(COALESCE(:P_FLAGS, 0), 256) = 0, :OLD_VALUE, '*****'),
                    IIF(BIN_AND(COALESCE(:P_FLAGS, 0), 256) = 0, :P_VALUE, '*****'));
    SELECT ATTR_STRING_VALUE, ATTR_RESTRICTION, ATTR_VALUE_LIMITS FROM CONFIGURATION
        WHERE CLIENT_IP = :P_CLIENT AND ATTR_NAME = :P_NAME
        INTO :RES_VALUE, :RES_RESTRICTION, :RES_VALUE_LIMITS;
    SELECT RES_RESTRICTION, RES_VALUE_LIMITS, RES_FOUND FROM CFG_RESTRICTIONS(:P_NAME) INTO :R, :L, :F;
    IF (F = 1) THEN
    BEGIN
        RES_RESTRICTION = COALESCE(R, 0);
        RES_VALUE_LIMITS = L;
    END
    RES_RESTRICTION = COALESCE(RES_RESTRICTION, 0);
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
