-- The parameters' change log as an auditor reads it: the value a change replaced as the client saw
-- it, and who made the change where a cut row still shows it.
--
-- A client reads a parameter from its own row, else from its group's (a station id's part before
-- its first "_"), else from GLOBAL (GET_PARAM). A write that makes the client's own row for the first
-- time replaces the value the client read until then, not an empty one: SET_PARAM logs that
-- inherited value as the old value. Otherwise it is the procedure of 020_1_storage.sql unchanged.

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
    IF (LOGGED = 1 AND (N = 0 OR OLD_VALUE IS DISTINCT FROM P_VALUE)) THEN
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

-- The parameter changes log names who made a change first ("Key 1 - Name set VOLUME from '75' to
-- '80'"), before what and the values (which may be long), so that a row cut at the edge of the
-- viewer's column, on a small screen, still shows who it was; a changer written as the row's own
-- station with the person in brackets ("TERMINAL_1 (Key 1 - Name)") is shown as the person alone,
-- the station being the row's client. A change without a changer reads as before ("VOLUME changed
-- from '75' to '80'").

SET TERM ^ ;

-- The last parameter changes, newest first, at most P_COUNT of them. A change of a station that
-- the instance list knows begins "Playboard <its number>: ".
CREATE OR ALTER PROCEDURE LOG_PARAM_C (P_COUNT INTEGER)
RETURNS (RES_OP_TIME TIMESTAMP, RES_CLIENT_IP VARCHAR(64), RES_MESSAGE VARCHAR(4000))
AS
DECLARE VARIABLE NAME VARCHAR(40);
DECLARE VARIABLE BY_WHOM VARCHAR(64);
DECLARE VARIABLE OLD_V VARCHAR(4096);
DECLARE VARIABLE NEW_V VARCHAR(4096);
DECLARE VARIABLE NUMBER_OF INTEGER;
DECLARE VARIABLE OWN_PREFIX VARCHAR(70);
BEGIN
    EXECUTE PROCEDURE LOG_VIEWER_NOTE('LOG_PARAM_C', :P_COUNT);
    FOR SELECT FIRST (:P_COUNT) L.CHANGE_TIME, L.CLIENT_IP, L.ATTR_NAME, L.CHANGED_BY, L.OLD_VALUE, L.NEW_VALUE,
            (SELECT FIRST 1 I.INSTANCE_TYPE_NUMBER FROM INSTANCES I WHERE I.INSTANCE_ID = L.CLIENT_IP)
        FROM CONFIGURATION_LOG L ORDER BY L.CHANGE_ID DESCENDING
        INTO :RES_OP_TIME, :RES_CLIENT_IP, :NAME, :BY_WHOM, :OLD_V, :NEW_V, :NUMBER_OF
    DO
    BEGIN
        OWN_PREFIX = COALESCE(RES_CLIENT_IP, '') || ' (';
        IF (BY_WHOM STARTING WITH OWN_PREFIX AND RIGHT(BY_WHOM, 1) = ')'
            AND CHAR_LENGTH(BY_WHOM) > CHAR_LENGTH(OWN_PREFIX) + 1) THEN
            BY_WHOM = SUBSTRING(BY_WHOM FROM CHAR_LENGTH(OWN_PREFIX) + 1
                                FOR CHAR_LENGTH(BY_WHOM) - CHAR_LENGTH(OWN_PREFIX) - 1);
        -- The values are cut so that the message fits its 4000 characters.
        RES_MESSAGE = IIF(NUMBER_OF IS NULL, '', 'Playboard ' || NUMBER_OF || ': ') ||
            IIF(BY_WHOM IS NULL, COALESCE(NAME, '') || ' changed', BY_WHOM || ' set ' || COALESCE(NAME, '')) ||
            ' from ''' || SUBSTRING(COALESCE(OLD_V, '') FROM 1 FOR 1800) || ''' to ''' ||
            SUBSTRING(COALESCE(NEW_V, '') FROM 1 FOR 1800) || '''';
        SUSPEND;
    END
END^

SET TERM ; ^

COMMIT;
