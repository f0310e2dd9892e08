-- Whether a periodic set's opening balance is known. A reset keeps the credit standing on the
-- station as the set's opening balance (meters 901, 905, 911, 915 for the sets 101, 105, 201,
-- 205); the profit of the period is In - Out - (balance - opening balance). A set never reset
-- counts from when its counting began, with nothing standing on the station: its opening balance
-- is 0. A set reset before the station kept opening balances has none, and its profit is not
-- known until its next reset: read as 0 it would show the old, wrong figure.

SET TERM ^ ;

-- The opening balance of the set whose In is P_FIRST (its four meters P_FIRST .. P_FIRST + 3) and
-- whose opening-balance meter is P_OPENING, for a client: RES_KNOWN 1 with the balance, or 0 (and
-- RES_VALUE 0) for a set that was reset (a counting-from time on one of its meters) without an
-- opening-balance row. "GLOBAL" is the machine: the sum over the stations that have the set or its
-- opening balance, known when every station's is.
CREATE OR ALTER PROCEDURE GET_OPENING_BALANCE (P_CLIENT VARCHAR(64), P_FIRST INTEGER, P_OPENING INTEGER)
RETURNS (RES_VALUE BIGINT, RES_KNOWN SMALLINT)
AS
DECLARE VARIABLE C VARCHAR(64);
DECLARE VARIABLE V BIGINT;
DECLARE VARIABLE N INTEGER;
BEGIN
    RES_VALUE = 0;
    RES_KNOWN = 1;
    FOR SELECT DISTINCT CLIENT_IP FROM DIGITAL_COUNTERS
        WHERE :P_CLIENT = 'GLOBAL' AND CLIENT_IP <> 'GLOBAL'
          AND (COUNTER_INDEX BETWEEN :P_FIRST AND :P_FIRST + 3 OR COUNTER_INDEX = :P_OPENING)
        UNION SELECT CAST(:P_CLIENT AS VARCHAR(64)) FROM RDB$DATABASE WHERE :P_CLIENT <> 'GLOBAL'
        INTO :C
    DO
    BEGIN
        N = 0;
        V = 0;
        SELECT COUNTER_VALUE, 1 FROM DIGITAL_COUNTERS WHERE CLIENT_IP = :C AND COUNTER_INDEX = :P_OPENING
            INTO :V, :N;
        IF (N = 1) THEN
            RES_VALUE = RES_VALUE + COALESCE(V, 0);
        ELSE IF (EXISTS (SELECT 1 FROM DIGITAL_COUNTERS WHERE CLIENT_IP = :C
                         AND COUNTER_INDEX BETWEEN :P_FIRST AND :P_FIRST + 3 AND COUNTING_FROM IS NOT NULL)) THEN
            RES_KNOWN = 0;
    END
    IF (RES_KNOWN = 0) THEN
        RES_VALUE = 0;
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
