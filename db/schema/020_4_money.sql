-- Money records, credit transfers and digital counters.
-- Amounts of money are in currency units with three decimals; credits are whole cents.
-- Credit types: 10 restricted, 11 cashable, 12 non-restricted, 13 to 15 further kinds.

CREATE GENERATOR GEN_MONETARY_ID;
CREATE GENERATOR GEN_CREDIT_TRANSFERS_ID;

CREATE TABLE MONETARY (
    MON_ID                BIGINT NOT NULL PRIMARY KEY,
    MON_C_ID              INTEGER,              -- the money type of the record
    MON_TIME              TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CLIENT_IP             VARCHAR(64) NOT NULL,
    GAME_ID               BIGINT,
    MON_DIRECTION         VARCHAR(3) NOT NULL,  -- 'IN', 'OUT', or 'UNP': a coin or note a device took on a
                                                -- channel the station does not take (one unit, no credit)
    MON_AMOUNT            NUMERIC(18,3),
    MON_CREDIT_VALUE      BIGINT,
    MON_CREDIT_TYPE       INTEGER,
    MON_CONFIRMED         SMALLINT DEFAULT 0,
    MON_CONFIRM_TIME      TIMESTAMP
);
CREATE INDEX IX_MONETARY_CLIENT ON MONETARY (CLIENT_IP, GAME_ID);

CREATE TABLE CREDIT_TRANSFERS (
    TRANSFER_ID           BIGINT NOT NULL PRIMARY KEY,
    REASON                VARCHAR(128),
    FROM_IP               VARCHAR(64) NOT NULL,
    TO_IP                 VARCHAR(64) NOT NULL,
    GAME_ID               BIGINT,
    CREDIT_VALUE          BIGINT NOT NULL,
    CREDIT_TYPE           INTEGER,
    TIME_STAMP            TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    IS_CACHABLE           SMALLINT DEFAULT 0
);
CREATE INDEX IX_CREDIT_TRANSFERS_FROM ON CREDIT_TRANSFERS (FROM_IP, GAME_ID);
CREATE INDEX IX_CREDIT_TRANSFERS_TO ON CREDIT_TRANSFERS (TO_IP, GAME_ID);

-- COUNTING_FROM is the time of the counter's last reset; NULL for a counter never reset.
CREATE TABLE DIGITAL_COUNTERS (
    CLIENT_IP             VARCHAR(64) NOT NULL,
    COUNTER_INDEX         INTEGER NOT NULL,
    COUNTER_VALUE         BIGINT DEFAULT 0,
    COUNTING_FROM         TIMESTAMP,
    LAST_UPDATE           TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_DIGITAL_COUNTERS PRIMARY KEY (CLIENT_IP, COUNTER_INDEX)
);

-- The money-conversion rows: for each money type the station takes in or pays out, how many
-- credits one unit of it is worth (one bill, one coin, one currency unit of key, AFT or ticket
-- money). The setup panels rewrite the bill (2000 + 2 x (n - 1)) and coin (3000 + 2 x (n - 1)) rows
-- from the channel values and the denomination; the key, AFT, ticket and system-transfer rows start
-- at 100 credits a unit (one currency unit = 100 credits). A money type without a row is refused.
CREATE TABLE MONETARY_CONVERSION (
    MON_C_ID              INTEGER NOT NULL PRIMARY KEY,
    MON_C_COEFFICIENT     NUMERIC(18,6) NOT NULL,
    MON_DESCRIPTION       VARCHAR(64),
    MON_VALUE             NUMERIC(18,6),
    MON_CURRENCY          VARCHAR(16),
    MON_CREDIT_TYPE       INTEGER
);
INSERT INTO MONETARY_CONVERSION VALUES (1001, 100.000000, 'Key Restricted', 1, '', 10);
INSERT INTO MONETARY_CONVERSION VALUES (1002, 100.000000, 'Key Cashable', 1, '', 11);
INSERT INTO MONETARY_CONVERSION VALUES (1003, 100.000000, 'AFT Restricted', 1, '', 10);
INSERT INTO MONETARY_CONVERSION VALUES (1004, 100.000000, 'AFT Cashable', 1, '', 11);
INSERT INTO MONETARY_CONVERSION VALUES (1005, 100.000000, 'Ticket Restricted', 1, '', 10);
INSERT INTO MONETARY_CONVERSION VALUES (1006, 100.000000, 'Ticket Cashable', 1, '', 11);
INSERT INTO MONETARY_CONVERSION VALUES (1009, 100.000000, 'Key Non-Restricted', 1, '', 12);
INSERT INTO MONETARY_CONVERSION VALUES (1011, 100.000000, 'AFT Non-Restricted', 1, '', 12);
INSERT INTO MONETARY_CONVERSION VALUES (1013, 100.000000, 'Ticket Non-Restricted', 1, '', 12);
INSERT INTO MONETARY_CONVERSION VALUES (1015, 100.000000, 'System Non-Restricted', 1, '', 12);
INSERT INTO MONETARY_CONVERSION VALUES (1016, 100.000000, 'System Cashable', 1, '', 11);
INSERT INTO MONETARY_CONVERSION VALUES (1017, 100.000000, 'System Restricted', 1, '', 10);

SET TERM ^ ;

-- The balance meters: a station's credit of each kind is its counter 10 (restricted), 11
-- (cashable) or 12 (non-restricted), and every money record and credit transfer moves it, so the
-- station reads its credit back from these counters. The game account 'RARAVIZE' keeps no balance.
-- The credit type (balance counter) a money type books into: an odd code up to 1008 and 1017 are
-- restricted, an odd code from 1009 to 1015 non-restricted, an even code cashable.
CREATE PROCEDURE C_MONEY_TYPE_CREDIT_TYPE (P_MONEY_TYPE INTEGER)
RETURNS (RES_CREDIT_TYPE INTEGER)
AS
BEGIN
    IF (MOD(P_MONEY_TYPE, 2) = 0) THEN
        RES_CREDIT_TYPE = 11;
    ELSE IF (P_MONEY_TYPE <= 1008 OR P_MONEY_TYPE = 1017) THEN
        RES_CREDIT_TYPE = 10;
    ELSE IF (P_MONEY_TYPE <= 1015) THEN
        RES_CREDIT_TYPE = 12;
    ELSE
        RES_CREDIT_TYPE = 11;
    SUSPEND;
END^

-- Adds P_VALUE (negative: takes it off) to the client's balance counter of the credit type.
CREATE PROCEDURE C_BALANCE_ADD (P_CLIENT VARCHAR(64), P_CREDIT_TYPE INTEGER, P_VALUE BIGINT)
AS
BEGIN
    IF (COALESCE(P_CLIENT, '') = '' OR P_CLIENT = 'RARAVIZE' OR COALESCE(P_CREDIT_TYPE, 0) NOT IN (10, 11, 12)
        OR COALESCE(P_VALUE, 0) = 0) THEN
        EXIT;
    UPDATE DIGITAL_COUNTERS SET COUNTER_VALUE = COALESCE(COUNTER_VALUE, 0) + :P_VALUE, LAST_UPDATE = CURRENT_TIMESTAMP
        WHERE CLIENT_IP = :P_CLIENT AND COUNTER_INDEX = :P_CREDIT_TYPE;
    IF (ROW_COUNT = 0) THEN
        INSERT INTO DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE)
            VALUES (:P_CLIENT, :P_CREDIT_TYPE, :P_VALUE);
END^

-- Records money paid in: P_AMOUNT units of the money type (one bill or coin is 1), worth
-- ROUND(P_AMOUNT x the type's coefficient) credits. RESULT 0 with the new money id and its credit
-- value; -1 for a missing client, an amount that is not positive or a money type without a
-- conversion row (or one worth nothing). With P_CONFIRM other than 0 the record is confirmed at once.
CREATE PROCEDURE C_MONEY_IN (
    P_CLIENT VARCHAR(64),
    P_GAME_ID BIGINT,
    P_MONEY_TYPE INTEGER,
    P_AMOUNT NUMERIC(18,3),
    P_CONFIRM INTEGER)
RETURNS (RESULT INTEGER, RES_MONEY_ID BIGINT, RES_CREDIT_VALUE BIGINT)
AS
DECLARE VARIABLE CREDIT_TYPE INTEGER;
DECLARE VARIABLE COEFFICIENT NUMERIC(18,6);
BEGIN
    RES_MONEY_ID = NULL;
    RES_CREDIT_VALUE = 0;
    COEFFICIENT = NULL;
    SELECT MON_C_COEFFICIENT FROM MONETARY_CONVERSION WHERE MON_C_ID = :P_MONEY_TYPE INTO :COEFFICIENT;
    IF (COALESCE(P_CLIENT, '') = '' OR COALESCE(P_AMOUNT, 0) <= 0 OR COALESCE(COEFFICIENT, 0) <= 0) THEN
    BEGIN
        RESULT = -1;
        SUSPEND;
        EXIT;
    END
    RES_CREDIT_VALUE = CAST(ROUND(P_AMOUNT * COEFFICIENT, 0) AS BIGINT);
    RES_MONEY_ID = GEN_ID(GEN_MONETARY_ID, 1);
    SELECT RES_CREDIT_TYPE FROM C_MONEY_TYPE_CREDIT_TYPE(:P_MONEY_TYPE) INTO :CREDIT_TYPE;
    INSERT INTO MONETARY (MON_ID, MON_C_ID, CLIENT_IP, GAME_ID, MON_DIRECTION, MON_AMOUNT, MON_CREDIT_VALUE,
        MON_CREDIT_TYPE, MON_CONFIRMED, MON_CONFIRM_TIME)
    VALUES (:RES_MONEY_ID, :P_MONEY_TYPE, :P_CLIENT, :P_GAME_ID, 'IN', :P_AMOUNT, :RES_CREDIT_VALUE, :CREDIT_TYPE,
        IIF(COALESCE(:P_CONFIRM, 0) <> 0, 1, 0), IIF(COALESCE(:P_CONFIRM, 0) <> 0, CURRENT_TIMESTAMP, NULL));
    IF (COALESCE(P_CONFIRM, 0) <> 0) THEN
        EXECUTE PROCEDURE C_BALANCE_ADD(:P_CLIENT, :CREDIT_TYPE, :RES_CREDIT_VALUE);
    RESULT = 0;
    SUSPEND;
END^

-- Confirms money paid in. RESULT 0 confirmed now; -1 no such record; -2 already confirmed
-- (the credit value is answered in both of the last two cases where known).
CREATE PROCEDURE C_MONEY_CONFIRM (P_MONEY_ID BIGINT)
RETURNS (RESULT INTEGER, RES_CREDIT_VALUE BIGINT)
AS
DECLARE VARIABLE CONFIRMED SMALLINT;
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE CLIENT VARCHAR(64);
DECLARE VARIABLE MONEY_TYPE INTEGER;
DECLARE VARIABLE CREDIT_TYPE INTEGER;
BEGIN
    N = 0;
    RES_CREDIT_VALUE = 0;
    SELECT MON_CREDIT_VALUE, MON_CONFIRMED, 1, CLIENT_IP, MON_C_ID FROM MONETARY
        WHERE MON_ID = :P_MONEY_ID AND MON_DIRECTION = 'IN'
        INTO :RES_CREDIT_VALUE, :CONFIRMED, :N, :CLIENT, :MONEY_TYPE;
    IF (N = 0) THEN
        RESULT = -1;
    ELSE IF (CONFIRMED = 1) THEN
        RESULT = -2;
    ELSE
    BEGIN
        UPDATE MONETARY SET MON_CONFIRMED = 1, MON_CONFIRM_TIME = CURRENT_TIMESTAMP WHERE MON_ID = :P_MONEY_ID;
        SELECT RES_CREDIT_TYPE FROM C_MONEY_TYPE_CREDIT_TYPE(:MONEY_TYPE) INTO :CREDIT_TYPE;
        EXECUTE PROCEDURE C_BALANCE_ADD(:CLIENT, :CREDIT_TYPE, :RES_CREDIT_VALUE);
        RESULT = 0;
    END
    SUSPEND;
END^

-- Records a payout of P_AMOUNT credits. The record's money value is P_AMOUNT divided by the money
-- type's coefficient (units of that money: coins of a hopper, bills of the recycler, currency units
-- of key money), which is answered; 0 when nothing was recorded (no client, an amount that is not
-- positive, a money type without a conversion row). The credit leaves the balance of the kind the
-- money type names; a device's money (bills and coins, 2000 to 3999) leaves the kind P_CREDIT_TYPE
-- names when that is 10, 11 or 12, so a device payout can take cashable and non-restricted credit.
CREATE PROCEDURE C_MONEY_OUT_2 (
    P_CLIENT VARCHAR(64),
    P_GAME_ID BIGINT,
    P_MONEY_TYPE INTEGER,
    P_AMOUNT BIGINT,
    P_CREDIT_TYPE INTEGER)
RETURNS (RES_MONEY_VALUE DOUBLE PRECISION)
AS
DECLARE VARIABLE BALANCE_TYPE INTEGER;
DECLARE VARIABLE COEFFICIENT NUMERIC(18,6);
BEGIN
    RES_MONEY_VALUE = 0;
    COEFFICIENT = NULL;
    SELECT MON_C_COEFFICIENT FROM MONETARY_CONVERSION WHERE MON_C_ID = :P_MONEY_TYPE INTO :COEFFICIENT;
    IF (COALESCE(P_CLIENT, '') = '' OR COALESCE(P_AMOUNT, 0) <= 0 OR COALESCE(COEFFICIENT, 0) <= 0) THEN
    BEGIN
        SUSPEND;
        EXIT;
    END
    RES_MONEY_VALUE = CAST(P_AMOUNT AS DOUBLE PRECISION) / COEFFICIENT;
    INSERT INTO MONETARY (MON_ID, MON_C_ID, CLIENT_IP, GAME_ID, MON_DIRECTION, MON_AMOUNT, MON_CREDIT_VALUE,
        MON_CREDIT_TYPE, MON_CONFIRMED, MON_CONFIRM_TIME)
    VALUES (GEN_ID(GEN_MONETARY_ID, 1), :P_MONEY_TYPE, :P_CLIENT, :P_GAME_ID, 'OUT', :RES_MONEY_VALUE,
        :P_AMOUNT, :P_CREDIT_TYPE, 1, CURRENT_TIMESTAMP);
    IF (P_MONEY_TYPE BETWEEN 2000 AND 3999 AND P_CREDIT_TYPE IN (10, 11, 12)) THEN
        BALANCE_TYPE = P_CREDIT_TYPE;
    ELSE
        SELECT RES_CREDIT_TYPE FROM C_MONEY_TYPE_CREDIT_TYPE(:P_MONEY_TYPE) INTO :BALANCE_TYPE;
    EXECUTE PROCEDURE C_BALANCE_ADD(:P_CLIENT, :BALANCE_TYPE, -:P_AMOUNT);
    SUSPEND;
END^

-- Moves credits between two clients (one is usually the house, 'RARAVIZE') and their balance
-- counters of the credit type. RESULT 0 done; -1 refused: a value below 1, a missing side, or the
-- same client on both sides; -2 refused: the sender's balance of that credit type does not cover
-- the value (the game account has no balance and is never refused).
-- Transfers of credit type 11 (cashable) count as cashable.
CREATE PROCEDURE C_CRE_TRANS (
    P_REASON VARCHAR(128),
    P_GAME_ID BIGINT,
    P_FROM VARCHAR(64),
    P_TO VARCHAR(64),
    P_VALUE BIGINT,
    P_CREDIT_TYPE INTEGER)
RETURNS (RESULT INTEGER)
AS
DECLARE VARIABLE BALANCE BIGINT;
BEGIN
    IF (COALESCE(P_VALUE, 0) < 1 OR COALESCE(P_FROM, '') = '' OR COALESCE(P_TO, '') = '' OR P_FROM = P_TO) THEN
    BEGIN
        RESULT = -1;
        SUSPEND;
        EXIT;
    END
    IF (P_FROM <> 'RARAVIZE' AND P_CREDIT_TYPE IN (10, 11, 12)) THEN
    BEGIN
        BALANCE = 0;
        SELECT COALESCE(COUNTER_VALUE, 0) FROM DIGITAL_COUNTERS
            WHERE CLIENT_IP = :P_FROM AND COUNTER_INDEX = :P_CREDIT_TYPE INTO :BALANCE;
        IF (COALESCE(BALANCE, 0) < P_VALUE) THEN
        BEGIN
            RESULT = -2;
            SUSPEND;
            EXIT;
        END
    END
    EXECUTE PROCEDURE C_BALANCE_ADD(:P_FROM, :P_CREDIT_TYPE, -:P_VALUE);
    EXECUTE PROCEDURE C_BALANCE_ADD(:P_TO, :P_CREDIT_TYPE, :P_VALUE);
    INSERT INTO CREDIT_TRANSFERS (TRANSFER_ID, REASON, FROM_IP, TO_IP, GAME_ID, CREDIT_VALUE, CREDIT_TYPE, IS_CACHABLE)
        VALUES (GEN_ID(GEN_CREDIT_TRANSFERS_ID, 1), :P_REASON, :P_FROM, :P_TO, :P_GAME_ID, :P_VALUE, :P_CREDIT_TYPE,
            IIF(:P_CREDIT_TYPE = 11, 1, 0));
    RESULT = 0;
    SUSPEND;
END^

-- A counter of a client. A client text holding "%" is a LIKE pattern: the answer is then one row with
-- the sum over the matching clients (NULL when none) and the earliest counting-from. An exact client
-- without that counter gets no row.
CREATE PROCEDURE GET_DIGITAL_CNT (P_CLIENT VARCHAR(64), P_INDEX INTEGER)
RETURNS (RES_COUNTER_VALUE BIGINT, RES_COUNTING_FROM TIMESTAMP)
AS
BEGIN
    IF (POSITION('%', P_CLIENT) > 0) THEN
    BEGIN
        SELECT SUM(COUNTER_VALUE), MIN(COUNTING_FROM) FROM DIGITAL_COUNTERS
            WHERE CLIENT_IP LIKE :P_CLIENT AND COUNTER_INDEX = :P_INDEX
            INTO :RES_COUNTER_VALUE, :RES_COUNTING_FROM;
        SUSPEND;
        EXIT;
    END
    FOR SELECT COUNTER_VALUE, COUNTING_FROM FROM DIGITAL_COUNTERS
        WHERE CLIENT_IP = :P_CLIENT AND COUNTER_INDEX = :P_INDEX
        INTO :RES_COUNTER_VALUE, :RES_COUNTING_FROM
    DO
        SUSPEND;
END^

CREATE PROCEDURE INC_DIGITAL_CNT (P_CLIENT VARCHAR(64), P_INDEX INTEGER, P_COUNT BIGINT)
AS
BEGIN
    UPDATE DIGITAL_COUNTERS SET COUNTER_VALUE = COALESCE(COUNTER_VALUE, 0) + :P_COUNT, LAST_UPDATE = CURRENT_TIMESTAMP
        WHERE CLIENT_IP = :P_CLIENT AND COUNTER_INDEX = :P_INDEX;
    IF (ROW_COUNT = 0) THEN
        INSERT INTO DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE) VALUES (:P_CLIENT, :P_INDEX, :P_COUNT);
END^

-- With P_NOT_BELOW_ZERO other than 0 the counter stops at 0.
CREATE PROCEDURE DEC_DIGITAL_CNT (P_CLIENT VARCHAR(64), P_INDEX INTEGER, P_COUNT BIGINT, P_NOT_BELOW_ZERO INTEGER)
AS
BEGIN
    UPDATE DIGITAL_COUNTERS SET
        COUNTER_VALUE = IIF(COALESCE(:P_NOT_BELOW_ZERO, 0) <> 0 AND COALESCE(COUNTER_VALUE, 0) < :P_COUNT,
                            0, COALESCE(COUNTER_VALUE, 0) - :P_COUNT),
        LAST_UPDATE = CURRENT_TIMESTAMP
        WHERE CLIENT_IP = :P_CLIENT AND COUNTER_INDEX = :P_INDEX;
    IF (ROW_COUNT = 0) THEN
        INSERT INTO DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE)
            VALUES (:P_CLIENT, :P_INDEX, IIF(COALESCE(:P_NOT_BELOW_ZERO, 0) <> 0, 0, -:P_COUNT));
END^

-- Resets a counter to 0 and starts its counting-from time. Without a client (older callers) the
-- counter is reset for every client.
CREATE PROCEDURE RESET_DIGITAL_CNT (P_INDEX INTEGER, P_CLIENT VARCHAR(64) DEFAULT NULL)
AS
BEGIN
    UPDATE DIGITAL_COUNTERS SET COUNTER_VALUE = 0, COUNTING_FROM = CURRENT_TIMESTAMP, LAST_UPDATE = CURRENT_TIMESTAMP
        WHERE COUNTER_INDEX = :P_INDEX AND (:P_CLIENT IS NULL OR CLIENT_IP = :P_CLIENT);
    IF (ROW_COUNT = 0 AND P_CLIENT IS NOT NULL) THEN
        INSERT INTO DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE, COUNTING_FROM)
            VALUES (:P_CLIENT, :P_INDEX, 0, CURRENT_TIMESTAMP);
END^

SET TERM ; ^
COMMIT;
